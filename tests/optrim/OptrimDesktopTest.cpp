// optrim as a person runs it, on a real X server against sensor-sim: the unattended basic
// and precise calibrations from the first mark to the flash write, a refused flash write,
// a second start, the sensor pulled during collection, and the flash question answered by
// a click under a window manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "optrim/device/TableBackupStore.h"
#include "optrim/ui/RunOutcome.h"
#include "platform/Paths.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ControlChannel.h"
#include "tests/support/DesktopSession.h"
#include "tests/support/TempPrefix.h"

namespace kv {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// A settings file name nobody has beside the program, so the defaults hold.
constexpr const char* NO_SETTINGS = "optrim-desktop-defaults.ini";

class OptrimDesktopTest : public ::testing::Test {
 protected:
  test::CTempPrefix m_prefix;
  std::string m_sTrace = m_prefix.Dir() + "/optrim.err";
  test::CChildProcess m_sim, m_optrim;
  test::CControlChannel m_ctl;
  std::unique_ptr<test::CDesktopSession> m_desk;

  void SetUp() override {
    setenv("KV_HID", "sim", 1);
    // Under the leak checker: the caches fontconfig and D-Bus keep for the life of a Qt
    // program are theirs, not optrim's.
    const std::string suppressions = m_prefix.Dir() + "/lsan.supp";
    std::ofstream(suppressions) << "leak:libfontconfig\nleak:libdbus-1\n";
    static const std::string original = std::getenv("LSAN_OPTIONS") ? std::getenv("LSAN_OPTIONS") : "";
    setenv("LSAN_OPTIONS",
           ((original.empty() ? "" : original + ":") + "suppressions=" + suppressions).c_str(), 1);
    m_desk = std::make_unique<test::CDesktopSession>(1920, 1080, false);
    ASSERT_TRUE(m_desk->Ok());
    ASSERT_TRUE(m_sim.Start("sensor-sim", {"--model", "MQA-KV"}));
    const std::string ctl = m_prefix.Paths().HidDir() + "/sensor.ctl";
    ASSERT_TRUE(test::WaitForPath(ctl, 10000));
    ASSERT_TRUE(m_ctl.Connect(ctl));
    ASSERT_EQ(m_ctl("ping"), "ok");
  }
  void TearDown() override { Shot("end"); }

  void StartOptrim(const std::vector<std::string>& args, test::CChildProcess* child = nullptr,
                   const std::string& trace = "") {
    std::string line = "exec " + test::CChildProcess::BinaryPath("optrim");
    for (const std::string& a : args) line += " '" + a + "'";
    line += " 2>>'" + (trace.empty() ? m_sTrace : trace) + "'";
    ASSERT_TRUE((child ? child : &m_optrim)->Start("/bin/sh", {"-c", line}));
  }
  std::string Trace() {
    std::ifstream in(m_sTrace);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool WaitTrace(const std::string& text, int timeoutMs) {
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    while (SteadyClock::now() < deadline) {
      if (Trace().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  // Screenshots for a person to look at, when KV_SHOT_DIR names a folder.
  void Shot(const std::string& name) {
    const char* dir = std::getenv("KV_SHOT_DIR");
    if (dir && m_desk && m_desk->Ok())
      m_desk->Screenshot(std::string(dir) + "/" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                         name + ".png");
  }
  std::string Touch(int x, int y) {
    return m_ctl("touch " + std::to_string(static_cast<uint16_t>(x)) + " " +
                 std::to_string(static_cast<uint16_t>(y)) + " 12 12");
  }
  // Holds a finger near (x, y), with a little wobble, until the screen takes the point
  // (by itself, or on Enter when enter is set) and lifts it.
  void TakePoint(int k, int total, int x, int y, bool enter) {
    const std::string collecting = "-> COLLECTING points " + std::to_string(k) + "/" + std::to_string(total);
    const std::string accepted = "-> ACCEPTED points " + std::to_string(k + 1) + "/" + std::to_string(total);
    ASSERT_TRUE(WaitTrace(collecting, 15000)) << "mark " << k << "\n" << Trace();
    if (k == 0 || k == total - 1) Shot("mark" + std::to_string(k));
    const auto start = SteadyClock::now();
    bool pressed = false;
    for (int i = 0; Trace().find(accepted) == std::string::npos; ++i) {
      ASSERT_LT(SteadyClock::now() - start, 20s) << "mark " << k << " never taken\n" << Trace();
      ASSERT_EQ(Touch(x + (i % 3) * 7 - 7, y + (i % 2) * 9), "ok");
      // Past the lockout of the move, with a complete hold: Enter takes it.
      if (enter && !pressed && SteadyClock::now() - start > 900ms) pressed = m_desk->Key("Return");
      std::this_thread::sleep_for(40ms);
    }
    ASSERT_EQ(m_ctl("release"), "ok");
  }
  // Answers the question of the flash write with Yes and closes the verdict.
  void ApplyAndWriteFlash(const std::string& caption, const std::string& verdict) {
    ASSERT_TRUE(WaitTrace("COMPUTING -> DONE", 15000)) << Trace();
    Shot("done");
    ASSERT_TRUE(m_desk->Key("y"));
    // There is no window manager to give a new box the keyboard: the key goes to it
    // directly, or it may land on the window below while the box is being mapped.
    const unsigned long question = m_desk->WaitForShownWindow(caption, 10000);
    ASSERT_NE(question, 0u) << "no question";
    Shot("question");
    ASSERT_TRUE(m_desk->KeyTo(question, "Return"));
    ASSERT_TRUE(WaitTrace("CCalScreen: flash " + verdict, 20000)) << Trace();
    const unsigned long answer = m_desk->WaitForShownWindow(caption, 10000);
    ASSERT_NE(answer, 0u) << "no verdict";
    Shot("verdict");
    ASSERT_TRUE(m_desk->KeyTo(answer, "Return"));
  }
  // Output of a command line run on the session's display.
  static std::string Output(const std::string& commandLine) {
    std::string out;
    if (FILE* f = popen(commandLine.c_str(), "r")) {
      char buffer[512];
      for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) out.append(buffer, n);
      pclose(f);
    }
    return out;
  }
  // The client windows from bottom to top, as the window manager stacks them.
  static std::vector<unsigned long> Stacking() {
    std::string list = Output("xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null");
    std::vector<unsigned long> ids;
    for (size_t at = list.find("0x"); at != std::string::npos; at = list.find("0x", at + 2))
      ids.push_back(std::stoul(list.substr(at), nullptr, 16));
    return ids;
  }
  static long StackIndex(const std::vector<unsigned long>& stack, unsigned long window) {
    auto it = std::find(stack.begin(), stack.end(), window);
    return it == stack.end() ? -1 : it - stack.begin();
  }
  // The button of the shown box, found by optrim's trace line for it: its place inside the
  // box in device pixels.
  bool ButtonInBox(const std::string& caption, const std::string& button, size_t from, int* x,
                   int* y) {
    const std::string key = "box \"" + caption + "\" button \"" + button + "\" at ";
    const auto deadline = SteadyClock::now() + 10s;
    while (SteadyClock::now() < deadline) {
      const std::string trace = Trace();
      const size_t at = trace.find(key, from);
      if (at != std::string::npos) {
        std::istringstream in(trace.substr(at + key.size()));
        return static_cast<bool>(in >> *x >> *y);
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  // Clicks a button of the box where it is seen: the box must be stacked above the
  // calibration screen, and the click lands on the box's button only if nothing covers it.
  void ClickBoxButton(const std::string& caption, const std::string& button, size_t traceFrom,
                      unsigned long screen) {
    const unsigned long box = m_desk->WaitForShownWindow(caption, 10000);
    ASSERT_NE(box, 0u) << caption << "\n" << Trace();
    int bx = 0, by = 0;
    ASSERT_TRUE(ButtonInBox(caption, button, traceFrom, &bx, &by)) << Trace();
    // The window manager places the box after it maps: wait until it stands still.
    int x = -1, y = -1, w = 0, h = 0, px = -2, py = -2;
    const auto deadline = SteadyClock::now() + 10s;
    while ((x != px || y != py) && SteadyClock::now() < deadline) {
      px = x;
      py = y;
      std::this_thread::sleep_for(100ms);
      ASSERT_TRUE(m_desk->Geometry(box, &x, &y, &w, &h));
    }
    const std::vector<unsigned long> stack = Stacking();
    EXPECT_GT(StackIndex(stack, box), StackIndex(stack, screen))
        << "the box is below the calibration screen";
    Shot(button);
    ASSERT_TRUE(m_desk->Click(x + bx, y + by));
  }
  // The program ends by itself with the exit code an unattended caller is to read.
  void ExpectEnds(int code, test::CChildProcess* child = nullptr) {
    int status = -1;
    ASSERT_TRUE((child ? child : &m_optrim)->WaitExit(15000, &status)) << Trace();
    ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << Trace();
    EXPECT_EQ(WEXITSTATUS(status), code) << Trace();
  }
  static std::vector<long> Numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<long> v;
    for (long n; in >> n;) v.push_back(n);
    return v;
  }
};

TEST_F(OptrimDesktopTest, BasicCalibrationByAutoConfirmEndsInTheSensorsFlash) {
  ASSERT_NO_FATAL_FAILURE(StartOptrim({"-b", NO_SETTINGS}));
  // Marks round the screen: top-left, bottom-left, bottom-right, top-right.
  const int xs[] = {-15000, -15000, 15000, 15000}, ys[] = {3000, 27000, 27000, 3000};
  for (int k = 0; k < 4; ++k) ASSERT_NO_FATAL_FAILURE(TakePoint(k, 4, xs[k], ys[k], false));
  ASSERT_NO_FATAL_FAILURE(ApplyAndWriteFlash(" Set Manually (4 Points)", "written"));
  ASSERT_NO_FATAL_FAILURE(ExpectEnds(OPTRIM_EXIT_WRITTEN));
  EXPECT_EQ(m_ctl("flashed"), "1");
  EXPECT_EQ(m_ctl("mode"), "0");
  // cols rows minX minY maxX maxY cells...: the corners are where the fingers were.
  const std::vector<long> basic = Numbers(m_ctl("table basic"));
  ASSERT_GE(basic.size(), 7u) << m_ctl("table basic");
  EXPECT_EQ(basic[0], 1);
  EXPECT_EQ(basic[1], 1);
  EXPECT_NEAR(basic[2], -15000, 60);
  EXPECT_NEAR(basic[3], 3000, 60);
  EXPECT_NEAR(basic[4], 15000, 60);
  EXPECT_NEAR(basic[5], 27000, 60);
  EXPECT_EQ(basic[6], 4);
}

TEST_F(OptrimDesktopTest, PreciseCalibrationOf25PointsOnATurnedScreen) {
  ASSERT_NO_FATAL_FAILURE(StartOptrim({"-p", "-r1", NO_SETTINGS}));
  // Turned a quarter: the sensor's columns run down the screen, its rows from the right
  // edge to the left.
  for (int k = 0; k < 25; ++k) {
    const int row = 4 - k % 5, column = k / 5;
    ASSERT_NO_FATAL_FAILURE(TakePoint(k, 25, -16000 + 8000 * column, 3000 + 6000 * row, true));
  }
  ASSERT_NO_FATAL_FAILURE(ApplyAndWriteFlash(" Set Manually (25 Points)", "written"));
  ASSERT_NO_FATAL_FAILURE(ExpectEnds(OPTRIM_EXIT_WRITTEN));
  EXPECT_EQ(m_ctl("flashed"), "1");
  const std::vector<long> precise = Numbers(m_ctl("table precise"));
  ASSERT_GE(precise.size(), 3u);
  EXPECT_EQ(precise[0], 4);
  EXPECT_EQ(precise[1], 4);
  EXPECT_EQ(precise[2], 25);
}

TEST_F(OptrimDesktopTest, RefusedFlashWriteIsReported) {
  ASSERT_EQ(m_ctl("refuseflash 1"), "ok");
  ASSERT_NO_FATAL_FAILURE(StartOptrim({"-b", NO_SETTINGS}));
  const int xs[] = {-15000, -15000, 15000, 15000}, ys[] = {3000, 27000, 27000, 3000};
  for (int k = 0; k < 4; ++k) ASSERT_NO_FATAL_FAILURE(TakePoint(k, 4, xs[k], ys[k], true));
  ASSERT_NO_FATAL_FAILURE(ApplyAndWriteFlash(" Set Manually (4 Points)", "failed"));
  ASSERT_NO_FATAL_FAILURE(ExpectEnds(OPTRIM_EXIT_FLASH_FAILED));
  EXPECT_EQ(m_ctl("flashed"), "0");
}

TEST_F(OptrimDesktopTest, SecondStartIsRefusedAndTheFirstRunsOn) {
  ASSERT_NO_FATAL_FAILURE(StartOptrim({NO_SETTINGS}));
  ASSERT_TRUE(WaitTrace("CMainDlg: message 32870", 15000)) << Trace();  // panel opened
  test::CChildProcess second;
  const std::string secondTrace = m_prefix.Dir() + "/second.err";
  ASSERT_NO_FATAL_FAILURE(StartOptrim({"-b", "-lang=ja", NO_SETTINGS}, &second, secondTrace));
  const unsigned long refusal = m_desk->WaitForShownWindow(" キャリブレーション", 15000);
  ASSERT_NE(refusal, 0u);
  Shot("refusal");
  ASSERT_TRUE(m_desk->KeyTo(refusal, "Return"));
  ASSERT_NO_FATAL_FAILURE(ExpectEnds(OPTRIM_EXIT_ALREADY_RUNNING, &second));
  EXPECT_TRUE(m_optrim.Running());
  EXPECT_EQ(m_ctl("mode"), "0") << "the second start never touched the sensor";
  EXPECT_NE(m_desk->WaitForShownWindow("Optrim Sensor", 1000), 0u);
}

TEST_F(OptrimDesktopTest, SensorPulledDuringCollectionEndsTheUnattendedRun) {
  ASSERT_NO_FATAL_FAILURE(StartOptrim({"-b", NO_SETTINGS}));
  ASSERT_NO_FATAL_FAILURE(TakePoint(0, 4, -15000, 3000, false));
  ASSERT_EQ(m_ctl("unplug"), "ok");
  ASSERT_TRUE(WaitTrace("CTevraDlg: device lost", 15000)) << Trace();
  ASSERT_NO_FATAL_FAILURE(ExpectEnds(OPTRIM_EXIT_SENSOR_LOST));
  // The panel closed with its device, the screen with it, and the unattended run ended.
  EXPECT_NE(Trace().find("CCalScreen: closed in COLLECTING"), std::string::npos) << Trace();
  EXPECT_EQ(m_ctl("plug"), "ok");
  EXPECT_EQ(m_ctl("flashed"), "0");
}

TEST_F(OptrimDesktopTest, UnattendedRunWithoutASensorSaysSo) {
  ASSERT_EQ(m_ctl("unplug"), "ok");
  ASSERT_NO_FATAL_FAILURE(StartOptrim({"-b", NO_SETTINGS}));
  const unsigned long box = m_desk->WaitForShownWindow(" Set Manually (4 Points)", 60000);
  ASSERT_NE(box, 0u) << Trace();
  ASSERT_TRUE(m_desk->KeyTo(box, "Return"));
  ASSERT_NO_FATAL_FAILURE(ExpectEnds(OPTRIM_EXIT_NO_SENSOR));
  EXPECT_EQ(m_ctl("plug"), "ok");
}

TEST_F(OptrimDesktopTest, UnattendedRunLeftWithEscapeWritesNothingAndSaysSo) {
  ASSERT_NO_FATAL_FAILURE(StartOptrim({"-p", NO_SETTINGS}));
  ASSERT_TRUE(WaitTrace("-> COLLECTING points 0/25", 15000)) << Trace();
  ASSERT_TRUE(m_desk->Key("Escape"));
  ASSERT_NO_FATAL_FAILURE(ExpectEnds(OPTRIM_EXIT_LEFT_UNWRITTEN));
  EXPECT_EQ(m_ctl("flashed"), "0");
}

TEST_F(OptrimDesktopTest, FlashQuestionUnderAWindowManagerIsAnsweredWhereItIsSeen) {
  test::CChildProcess wm;
  ASSERT_TRUE(wm.Start("/usr/bin/openbox", {"--sm-disable"}));
  const auto deadline = SteadyClock::now() + 15s;
  while (Output("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") ==
         std::string::npos) {
    ASSERT_LT(SteadyClock::now(), deadline) << "openbox never took the screen";
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_NO_FATAL_FAILURE(StartOptrim({"-b", NO_SETTINGS}));
  const int xs[] = {-15000, -15000, 15000, 15000}, ys[] = {3000, 27000, 27000, 3000};
  for (int k = 0; k < 4; ++k) ASSERT_NO_FATAL_FAILURE(TakePoint(k, 4, xs[k], ys[k], false));
  ASSERT_TRUE(WaitTrace("COMPUTING -> DONE", 15000)) << Trace();
  const unsigned long screen = m_desk->WaitForShownWindow("Optrim Calibration Screen", 5000);
  ASSERT_NE(screen, 0u);
  const std::string caption = " Set Manually (4 Points)";
  const size_t asked = Trace().size();
  ASSERT_TRUE(m_desk->KeyTo(screen, "y"));
  ASSERT_NO_FATAL_FAILURE(ClickBoxButton(caption, "&Yes", asked, screen));
  ASSERT_TRUE(WaitTrace("CCalScreen: flash written", 20000)) << Trace();
  ASSERT_TRUE(WaitTrace("button \"OK\"", 10000)) << Trace();
  const size_t verdict = Trace().rfind("box \"" + caption + "\" button \"OK\"");
  ASSERT_NO_FATAL_FAILURE(ClickBoxButton(caption, "OK", verdict, screen));
  ASSERT_NO_FATAL_FAILURE(ExpectEnds(OPTRIM_EXIT_WRITTEN));
  EXPECT_EQ(m_ctl("flashed"), "1");
  wm.Stop();
}

// The flash write kept recoverable, with a settings file of the test's own beside the program
// that sends the backups into the test's folder.
class OptrimFlashSafetyTest : public OptrimDesktopTest {
 protected:
  std::string m_sBackups = m_prefix.Dir() + "/backups";
  std::string m_sIniName = "optrim-safety-" + std::to_string(::getpid()) + ".ini";
  std::string m_sIniPath =
      std::filesystem::path(test::CChildProcess::BinaryPath("optrim")).parent_path() / m_sIniName;
  const std::string m_sCaption = " Set Manually (4 Points)";

  void WriteSettings(const std::string& folder) {
    std::filesystem::create_directories(m_sBackups);
    std::ofstream(m_sIniPath, std::ios::trunc) << "[FLASH_SAFETY]\nBackupFolder=" << folder << "\n";
  }
  void TearDown() override {
    OptrimDesktopTest::TearDown();
    std::filesystem::remove(m_sIniPath);
  }
  std::vector<std::string> Backups() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(m_sBackups)) files.push_back(e.path());
    return files;
  }
  // Four points, Y and Yes; the wait's progress window is looked at on the way.
  void CalibrateAndAnswerYes() {
    ASSERT_NO_FATAL_FAILURE(StartOptrim({"-b", "-lang=ja", m_sIniName}));
    const int xs[] = {-15000, -15000, 15000, 15000}, ys[] = {3000, 27000, 27000, 3000};
    for (int k = 0; k < 4; ++k) ASSERT_NO_FATAL_FAILURE(TakePoint(k, 4, xs[k], ys[k], false));
    ASSERT_TRUE(WaitTrace("COMPUTING -> DONE", 15000)) << Trace();
    ASSERT_TRUE(m_desk->Key("y"));
    const unsigned long question = m_desk->WaitForShownWindow(m_sCaption, 10000);
    ASSERT_NE(question, 0u) << "no question";
    ASSERT_TRUE(m_desk->KeyTo(question, "Return"));
  }
  unsigned long Verdict(const std::string& result) {
    EXPECT_TRUE(WaitTrace("CCalScreen: flash " + result, 20000)) << Trace();
    const unsigned long box = m_desk->WaitForShownWindow(m_sCaption, 10000);
    EXPECT_NE(box, 0u) << "no verdict";
    Shot("verdict");
    return box;
  }
};

TEST_F(OptrimFlashSafetyTest, TablesAreSavedBeforeTheWriteAndReadBackAfterIt) {
  WriteSettings(m_sBackups);
  ASSERT_NO_FATAL_FAILURE(CalibrateAndAnswerYes());
  // The wait shows its progress instead of a frozen screen.
  EXPECT_NE(m_desk->WaitForShownWindow(" キャリブレーション", 5000), 0u) << "no progress";
  Shot("progress");
  const unsigned long box = Verdict("written");
  ASSERT_NE(box, 0u);
  ASSERT_TRUE(m_desk->KeyTo(box, "Return"));
  ASSERT_NO_FATAL_FAILURE(ExpectEnds(OPTRIM_EXIT_WRITTEN));
  EXPECT_EQ(m_ctl("flashed"), "1");
  // The backup holds the sensor's tables from before this calibration: its factory ones.
  const std::vector<std::string> backups = Backups();
  ASSERT_EQ(backups.size(), 1u);
  TableBackup saved;
  ASSERT_EQ(CTableBackupStore::Load(backups[0], 6, &saved), BackupCheck::OK);
  EXPECT_EQ(saved.block.basic.devMin, (DevPoint{-20000, 200}));
  EXPECT_EQ(saved.block.basic.devMax, (DevPoint{20000, 30000}));
  EXPECT_EQ(saved.block.precise.nx1, 4);
}

TEST_F(OptrimFlashSafetyTest, AFlashThatKeepsOtherTablesIsReported) {
  WriteSettings(m_sBackups);
  ASSERT_EQ(m_ctl("garbleflash 1"), "ok");
  ASSERT_NO_FATAL_FAILURE(CalibrateAndAnswerYes());
  const unsigned long box = Verdict("read-back mismatch");
  ASSERT_NE(box, 0u);
  ASSERT_TRUE(m_desk->KeyTo(box, "Escape"));  // the backup is not wanted back
  ASSERT_NO_FATAL_FAILURE(ExpectEnds(OPTRIM_EXIT_FLASH_FAILED));
  EXPECT_EQ(Backups().size(), 1u);
}

TEST_F(OptrimFlashSafetyTest, NoBackupFolderMeansNoWrite) {
  WriteSettings(m_prefix.Dir() + "/missing/folder");
  ASSERT_NO_FATAL_FAILURE(CalibrateAndAnswerYes());
  const unsigned long box = Verdict("no backup");
  ASSERT_NE(box, 0u);
  ASSERT_TRUE(m_desk->KeyTo(box, "Return"));
  ASSERT_NO_FATAL_FAILURE(ExpectEnds(OPTRIM_EXIT_FLASH_FAILED));
  EXPECT_EQ(m_ctl("flashed"), "0");
}

TEST_F(OptrimFlashSafetyTest, RestoreSwitchPutsABackBackAndRefusesACutOne) {
  WriteSettings(m_sBackups);
  TableBackup b{6, "SENSOR-7", {}};
  b.block.angle = {1, 16, -16, 0};
  b.block.precise.nx1 = b.block.precise.ny1 = 1;
  b.block.precise.At(1, 1) = {100, 200};
  b.block.basic = {{-9000, 900}, {9000, 9900}, 1, 1, {}};
  b.block.basic.At(1, 1) = {30000, 31000};
  const std::string file = m_prefix.Dir() + "/keep.otb";
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(EncodeTableBackup(b, &bytes));
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 100);
  ASSERT_NO_FATAL_FAILURE(StartOptrim({"-restore=" + file, "-lang=ja", m_sIniName}));
  unsigned long box = m_desk->WaitForShownWindow(" キャリブレーション", 15000);
  ASSERT_NE(box, 0u) << Trace();
  Shot("refused");
  ASSERT_TRUE(m_desk->KeyTo(box, "Return"));
  ASSERT_NO_FATAL_FAILURE(ExpectEnds(OPTRIM_EXIT_FLASH_FAILED));
  EXPECT_EQ(m_ctl("flashed"), "0");

  std::ofstream(m_sTrace, std::ios::trunc).close();  // the second run's lines only
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_NO_FATAL_FAILURE(StartOptrim({"-restore=" + file, "-lang=ja", m_sIniName}));
  ASSERT_TRUE(WaitTrace("button \"OK\"", 20000)) << Trace();
  box = m_desk->WaitForShownWindow(" キャリブレーション", 15000);
  Shot("restored");
  ASSERT_NE(box, 0u) << Trace();
  ASSERT_TRUE(m_desk->KeyTo(box, "Return"));
  ASSERT_NO_FATAL_FAILURE(ExpectEnds(OPTRIM_EXIT_WRITTEN));
  EXPECT_EQ(m_ctl("flashed"), "1");
  EXPECT_EQ(Numbers(m_ctl("table basic")),
            (std::vector<long>{1, 1, -9000, 900, 9000, 9900, 4, 0, 0, 0,
                               (31000L << 16) | 30000L}));
}

TEST_F(OptrimFlashSafetyTest, PreciseRunShowsTheAccuracyPictureAndSavesIt) {
  WriteSettings(m_sBackups);
  ASSERT_NO_FATAL_FAILURE(StartOptrim({"-p", "-lang=ja", m_sIniName}));
  for (int k = 0; k < 25; ++k) {
    const int row = k / 5, column = k % 5;  // row by row, as the marks go
    ASSERT_NO_FATAL_FAILURE(TakePoint(k, 25, -16000 + 8000 * column + (row == 2 ? 300 : 0),
                                      3000 + 6000 * row, true));
  }
  ASSERT_TRUE(WaitTrace("CCalScreen: accuracy worst", 15000)) << Trace();
  ASSERT_TRUE(WaitTrace("COMPUTING -> DONE", 5000)) << Trace();
  const unsigned long screen = m_desk->WaitForShownWindow("Optrim Calibration Screen", 5000);
  ASSERT_NE(screen, 0u);
  ASSERT_TRUE(m_desk->KeyTo(screen, "s"));
  ASSERT_TRUE(WaitTrace("CCalScreen: accuracy picture saved ", 10000)) << Trace();
  Shot("accuracy");
  const std::string trace = Trace();
  const size_t at = trace.find("accuracy picture saved ") + 23;
  const std::string png = trace.substr(at, trace.find('\n', at) - at);
  EXPECT_EQ(std::filesystem::path(png).parent_path(), std::filesystem::path(m_sBackups));
  std::ifstream in(png, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG") << png;
  ASSERT_TRUE(m_desk->KeyTo(screen, "Escape"));
  ASSERT_NO_FATAL_FAILURE(ExpectEnds(OPTRIM_EXIT_LEFT_UNWRITTEN));
}

}  // namespace
}  // namespace kv
