// optrim.exe as a whole program under Wine, against sensor-sim.exe on the simulated HID
// bus: touches come through the stand-in's control channel, keys from xdotool on the
// display Wine draws on, as a person at the screen would press them.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "optrim/ui/RunOutcome.h"
#include "platform/win32/SimHidAnnouncements.h"
#include "sim/ControlChannelClient.h"
#include "tests/support/TempPrefix.h"
#include "tests/win32/WinProcess.h"

namespace kv {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;
constexpr int WAIT_MS = 20000;

// optrim.exe with its standard error (the trace) in a file.
class COptrimProcess {
 public:
  ~COptrimProcess() { Kill(); }
  bool Start(const std::string& arguments, const std::string& traceFile) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE trace = CreateFileA(traceFile.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (trace == INVALID_HANDLE_VALUE) return false;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = trace;
    startup.hStdOutput = trace;
    std::string line = test::CWinProcess::Program("optrim.exe") + " " + arguments;
    PROCESS_INFORMATION info{};
    const BOOL ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
    CloseHandle(trace);
    if (!ok) return false;
    CloseHandle(info.hThread);
    m_hProcess = info.hProcess;
    return true;
  }
  // The exit code, or -1 when it did not end in time.
  long WaitExit(int timeoutMs) {
    if (!m_hProcess || WaitForSingleObject(m_hProcess, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(m_hProcess, &code);
    CloseHandle(m_hProcess);
    m_hProcess = nullptr;
    return static_cast<long>(code);
  }
  bool Running() const { return m_hProcess && WaitForSingleObject(m_hProcess, 0) == WAIT_TIMEOUT; }
  void Kill() {
    if (!m_hProcess) return;
    TerminateProcess(m_hProcess, 1);
    WaitForSingleObject(m_hProcess, 10000);
    CloseHandle(m_hProcess);
    m_hProcess = nullptr;
  }

 private:
  HANDLE m_hProcess = nullptr;
};

class OptrimWineTest : public ::testing::Test {
 protected:
  test::CTempPrefix m_prefix;
  CPaths m_paths = m_prefix.Paths();
  test::CWinProcess m_sim;
  CControlChannelClient m_ctl;
  COptrimProcess m_optrim;
  std::string m_sTrace = m_prefix.Dir() + "\\optrim.err";

  void SetUp() override {
    _putenv_s("KV_PREFIX", m_prefix.Dir().c_str());
    _putenv_s("KV_HID", "sim");
    ASSERT_TRUE(m_sim.Start(test::CWinProcess::Program("sensor-sim.exe") + " --model MQA"));
    const auto deadline = SteadyClock::now() + 10s;
    while (!m_ctl.Connect(SimHidControlPipePath(m_paths, "sensor"))) {
      ASSERT_LT(SteadyClock::now(), deadline) << "sensor-sim.exe did not come up";
      std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(m_ctl("ping"), "ok");
  }
  void TearDown() override {
    Shot("end");
    m_optrim.Kill();
    m_sim.Kill();
  }
  std::string Trace(const std::string& file = "") {
    std::ifstream in(file.empty() ? m_sTrace : file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool WaitTrace(const std::string& text, int timeoutMs, const std::string& file = "") {
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    while (SteadyClock::now() < deadline) {
      if (Trace(file).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  // A Linux program on the display, through Wine's start.
  static long Unix(const std::string& commandLine) {
    return test::CWinProcess::Run("start /wait /unix " + commandLine, WAIT_MS);
  }
  // A key pressed and released into the shown window whose name matches. xdotool ends with
  // an X error when a window it looks at vanishes meanwhile (other tests' windows come and
  // go), so it tries again until the key went in.
  static bool KeyTo(const std::string& namePattern, const std::string& key) {
    return Unix("/bin/sh -c \"for i in 1 2 3 4 5 6 7 8 9 10; do w=$(/usr/bin/xdotool search --onlyvisible --name '" +
                namePattern + "' 2>/dev/null | tail -n 1); [ -n \\\"$w\\\" ] && /usr/bin/xdotool windowfocus --sync $w key " +
                key + " 2>/dev/null && exit 0; sleep 0.3; done; exit 1\"") == 0;
  }
  // A key that a loaded Wine can lose while the focus moves to the window: pressed again
  // until its effect shows in the trace (not sooner than 5 s, so a slow answer is not
  // answered twice).
  bool KeyUntil(const std::string& namePattern, const std::string& key, const std::string& effect) {
    for (const auto until = SteadyClock::now() + std::chrono::milliseconds(WAIT_MS); SteadyClock::now() < until;) {
      KeyTo(namePattern, key);
      if (WaitTrace(effect, 5000)) return true;
    }
    return false;
  }
  // Screenshots for a person to look at, when KV_SHOT_DIR names a folder (a Unix path).
  void Shot(const std::string& name) {
    const char* dir = std::getenv("KV_SHOT_DIR");
    if (!dir) return;
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Unix("/usr/bin/import -window root " + std::string(dir) + "/wine-" + test + "-" + name + ".png");
  }
  std::string Touch(int x, int y) {
    return m_ctl("touch " + std::to_string(static_cast<uint16_t>(x)) + " " + std::to_string(static_cast<uint16_t>(y)) +
                 " 12 12");
  }
  // Holds a finger near (x, y), with a little wobble, until Enter takes the point; lifts it.
  // The finger stays on from a thread of its own: starting xdotool takes Wine a second or
  // more on a loaded machine, and a hold with such a gap would start again.
  void TakePoint(int k, int total, int x, int y) {
    const std::string n = "/" + std::to_string(total);
    ASSERT_TRUE(WaitTrace("-> COLLECTING points " + std::to_string(k) + n, WAIT_MS)) << "mark " << k << Trace();
    if (k == 0) Shot("mark0");
    const std::string accepted = "-> ACCEPTED points " + std::to_string(k + 1) + n;
    std::atomic<bool> holding{true};
    std::atomic<bool> touchFailed{false};
    std::thread finger([&] {
      for (int i = 0; holding; ++i) {
        if (Touch(x + (i % 3) * 7 - 7, y + (i % 2) * 9) != "ok") touchFailed = true;
        std::this_thread::sleep_for(40ms);
      }
    });
    const auto start = SteadyClock::now();
    bool taken = false;
    while (!taken && SteadyClock::now() - start < 30s && !touchFailed) {
      // Past the lockout of the move, with a complete hold: Enter takes it.
      if (SteadyClock::now() - start > 900ms) KeyTo("^Optrim Calibration Screen$", "Return");
      taken = WaitTrace(accepted, 1000);
    }
    holding = false;
    finger.join();
    ASSERT_TRUE(taken) << "mark " << k << " never taken" << (m_optrim.Running() ? "" : " (optrim.exe has ended)") << "\n" << Trace();
    ASSERT_FALSE(touchFailed);
    ASSERT_EQ(m_ctl("release"), "ok");
  }
  static std::vector<long> Numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<long> v;
    for (long n; in >> n;) v.push_back(n);
    return v;
  }
  // A settings file beside optrim.exe, for this test only; empty content: no file.
  std::string SettingsFile(const std::string& name, const std::string& content, bool create) {
    const std::string path = CPaths::ProgramDirectory() + "\\" + name;
    DeleteFileA(path.c_str());
    if (create) std::ofstream(path, std::ios::binary) << content;
    return name;
  }
};

TEST_F(OptrimWineTest, PreciseRunOf25TouchesEndsInTheSensorsFlash) {
  ASSERT_TRUE(m_optrim.Start("-p " + SettingsFile("optrim_wine_none.ini", "", false), m_sTrace));
  // Marks row by row from the top-left; the sensor's x runs left to right, y downwards.
  for (int k = 0; k < 25; ++k)
    ASSERT_NO_FATAL_FAILURE(TakePoint(k, 25, -16000 + 8000 * (k % 5), 3000 + 6000 * (k / 5)));
  ASSERT_TRUE(WaitTrace("COMPUTING -> DONE", WAIT_MS)) << Trace();
  Shot("done");
  // The question and the verdict are owned by the screen: above it, where Enter answers.
  ASSERT_TRUE(KeyUntil("^Optrim Calibration Screen$", "y", "box \" Set Manually (25 Points)\"")) << Trace();
  Shot("question");
  ASSERT_TRUE(KeyTo("^ Set Manually \\(25 Points\\)$", "Return"));
  // The wait shows its progress, above the screen, titled with the program's caption.
  HWND progress = nullptr;
  for (const auto until = SteadyClock::now() + 10s; !progress && SteadyClock::now() < until;) {
    HWND w = FindWindowA(nullptr, " Calibration");
    if (w && IsWindowVisible(w)) progress = w;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_NE(progress, nullptr) << "no progress shown while the flash is written";
  Shot("flashing");
  ASSERT_TRUE(WaitTrace("CCalScreen: flash written", WAIT_MS)) << Trace();
  Shot("verdict");
  ASSERT_TRUE(KeyTo("^ Set Manually \\(25 Points\\)$", "Return"));
  EXPECT_EQ(m_optrim.WaitExit(WAIT_MS), OPTRIM_EXIT_WRITTEN) << Trace();
  EXPECT_EQ(m_ctl("flashed"), "1");
  EXPECT_EQ(m_ctl("mode"), "0");
  const std::vector<long> precise = Numbers(m_ctl("table precise"));
  ASSERT_GE(precise.size(), 3u) << m_ctl("table precise");
  EXPECT_EQ(precise[0], 4);
  EXPECT_EQ(precise[1], 4);
}

// A settings file that is missing, empty or junk leaves the 25-point default; one that
// names a grid is read.
TEST_F(OptrimWineTest, SettingsFileMissingEmptyOrJunkKeepsTheDefaultGrid) {
  struct Case {
    const char* name;
    const char* content;
    bool create;
    int points;
  } cases[] = {
      {"optrim_wine_missing.ini", "", false, 25},
      {"optrim_wine_empty.ini", "", true, 25},
      {"optrim_wine_junk.ini", "\x01\xff[CALIBRATION_DATA_GEN\npreciseNx==zz\n\x00\x00preciseNy\n", true, 25},
      {"optrim_wine_3x3.ini", "[CALIBRATION_DATA_GEN]\npreciseNx=2\npreciseNy=2\n", true, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string trace = m_prefix.Dir() + "\\" + c.name + ".err";
    COptrimProcess optrim;
    ASSERT_TRUE(optrim.Start("-p " + SettingsFile(c.name, c.content, c.create), trace));
    ASSERT_TRUE(WaitTrace("-> COLLECTING points 0/" + std::to_string(c.points), WAIT_MS, trace)) << Trace(trace);
    ASSERT_TRUE(KeyTo("^Optrim Calibration Screen$", "Escape"));
    EXPECT_EQ(optrim.WaitExit(WAIT_MS), OPTRIM_EXIT_LEFT_UNWRITTEN) << Trace(trace);
    EXPECT_EQ(m_ctl("flashed"), "0");
  }
}

TEST_F(OptrimWineTest, SecondStartIsRefusedAndTheFirstRunsOn) {
  ASSERT_TRUE(m_optrim.Start("-p optrim_wine_none.ini", m_sTrace));
  ASSERT_TRUE(WaitTrace("-> COLLECTING points 0/25", WAIT_MS)) << Trace();
  const std::string secondTrace = m_prefix.Dir() + "\\second.err";
  COptrimProcess second;
  ASSERT_TRUE(second.Start("-b optrim_wine_none.ini", secondTrace));
  ASSERT_TRUE(WaitTrace("another instance runs", WAIT_MS, secondTrace)) << Trace(secondTrace);
  Shot("refusal");
  ASSERT_TRUE(KeyTo("^ ?Calibration$", "Return"));
  EXPECT_EQ(second.WaitExit(WAIT_MS), OPTRIM_EXIT_ALREADY_RUNNING) << Trace(secondTrace);
  EXPECT_TRUE(m_optrim.Running());
  EXPECT_EQ(m_ctl("mode"), "5") << "the first run still collects";
}

TEST_F(OptrimWineTest, SensorPulledDuringCollectionEndsTheRunAsLost) {
  ASSERT_TRUE(m_optrim.Start("-p optrim_wine_none.ini", m_sTrace));
  ASSERT_NO_FATAL_FAILURE(TakePoint(0, 25, -16000, 3000));
  ASSERT_TRUE(WaitTrace("-> COLLECTING points 1/25", WAIT_MS)) << Trace();
  ASSERT_EQ(m_ctl("unplug"), "ok");
  EXPECT_EQ(m_optrim.WaitExit(WAIT_MS), OPTRIM_EXIT_SENSOR_LOST) << Trace();
  EXPECT_EQ(m_ctl("flashed"), "0");
}

// Pulled while the sensor writes its flash: the wait ends in the failure verdict, never in
// "Writing Complete.", and the run says the write failed.
TEST_F(OptrimWineTest, SensorPulledDuringTheFlashWaitIsAFailedWrite) {
  ASSERT_TRUE(m_optrim.Start("-b optrim_wine_none.ini", m_sTrace));
  // Marks round the screen: top-left, bottom-left, bottom-right, top-right.
  const int xs[] = {-15000, -15000, 15000, 15000}, ys[] = {3000, 27000, 27000, 3000};
  for (int k = 0; k < 4; ++k) ASSERT_NO_FATAL_FAILURE(TakePoint(k, 4, xs[k], ys[k]));
  ASSERT_TRUE(WaitTrace("COMPUTING -> DONE", WAIT_MS)) << Trace();
  ASSERT_TRUE(KeyUntil("^Optrim Calibration Screen$", "y", "box \" Set Manually (4 Points)\"")) << Trace();
  ASSERT_TRUE(KeyTo("^ Set Manually \\(4 Points\\)$", "Return"));
  for (const auto until = SteadyClock::now() + 10s; !FindWindowA(nullptr, " Calibration");) {
    ASSERT_LT(SteadyClock::now(), until) << "no flash wait\n" << Trace();
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(m_ctl("unplug"), "ok");
  ASSERT_TRUE(WaitTrace("CCalScreen: flash ", WAIT_MS)) << Trace();
  EXPECT_EQ(Trace().find("CCalScreen: flash written"), std::string::npos) << Trace();
  Shot("verdict");
  ASSERT_TRUE(KeyTo("^ Set Manually \\(4 Points\\)$", "Return"));
  EXPECT_EQ(m_optrim.WaitExit(WAIT_MS), OPTRIM_EXIT_FLASH_FAILED) << Trace();
}

TEST_F(OptrimWineTest, UnattendedRunWithoutASensorSaysSoAndEnds) {
  ASSERT_EQ(m_ctl("unplug"), "ok");
  ASSERT_TRUE(m_optrim.Start("-p optrim_wine_none.ini", m_sTrace));
  // Every model is tried four times before the box, captioned with the run it was for.
  ASSERT_TRUE(WaitTrace("box \" Set Manually (25 Points)\"", WAIT_MS)) << Trace();
  Shot("no-sensor");
  ASSERT_TRUE(KeyTo("^ Set Manually \\(25 Points\\)$", "Return"));
  EXPECT_EQ(m_optrim.WaitExit(WAIT_MS), OPTRIM_EXIT_NO_SENSOR) << Trace();
  EXPECT_NE(Trace().find("Touch Sensor could not be found."), std::string::npos) << Trace();
}

}  // namespace
}  // namespace kv
