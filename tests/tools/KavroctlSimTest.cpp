// kavroctl end to end: the real service and driver stand-in under a temporary prefix, the
// panel stand-in on the simulated bus, and what the tray program publishes while it runs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/NamedMutex.h"
#include "platform/Clock.h"
#include "platform/posix/SqliteRegistry.h"
#include "tabrix/calibration/CalibrationStore.h"
#include "tabrix/driverlink/DriverLink.h"
#include "tabrix/driverlink/DriverSharedData.h"
#include "tabrix/driverlink/DriverState.h"
#include "tabrix/driverlink/ModelSharedData.h"
#include "tabrix/driverlink/PipeClientTransport.h"
#include "tabrix/settings/JsonValue.h"
#include "tabrix/settings/MachinePolicy.h"
#include "tests/tabrix/SimSystem.h"
#include "tests/tools/KavroctlRun.h"

namespace kv::test {
namespace {

constexpr const char* kModelKey = "SOFTWARE\\KAVRO\\Corvane\\Setting\\VT-R700A";

// Reports a fixed 1920x1080 screen to the link that StandInForTray builds.
class NoScreen final : public ScreenSizeSource {
 public:
  void PrimaryScreenSize(uint32_t* w, uint32_t* h) override { *w = 1920, *h = 1080; }
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates or truncates the file; the temporary stream closes, and so flushes, at the end of the
// statement.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The real program, for its exit code as a script sees it.
int RunProgram(const std::string& args, std::string* err = nullptr) {
  // KV_PREFIX must be set when this runs. stderr lands in ctl.err under that prefix, and stdout is
  // thrown away. Each run overwrites the file, so *err holds only this run's messages.
  const std::string errPath = std::string(std::getenv("KV_PREFIX")) + "/ctl.err";
  const std::string line = CChildProcess::BinaryPath("kavroctl") + " " + args + " >/dev/null 2>" + errPath;
  const int status = std::system(line.c_str());
  if (err) *err = ReadFile(errPath);
  // Only a normal exit gives an exit code; a run that ended any other way gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class KavroctlSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variable is set before the system starts and removed in TearDown, so it does not reach
    // other tests.
    setenv("KV_HID", "sim", 1);  // status asks the panel stand-in for its checksum
    ASSERT_TRUE(m_system.StartWithPanel(&m_panel));
    // Both registry values are in place before every test body, so the status test reads its mode
    // and preset fields with these already stored.
    m_registry.SetDword(RegistryHive::CURRENT_USER, kModelKey, "InputMode", 0x20);
    m_registry.SetDword(RegistryHive::CURRENT_USER, kModelKey, "OSDmode", 1);
  }

  // What the tray program does once it found the panel: holds its instance name, publishes
  // the model, firmware, rotation and calibration, and has the service open the driver.
  void StandInForTray(const std::string& model = "VT-R700A") {
    // Holding this name is what status takes as the tray program running; the unreachable test
    // closes it to make the program look gone.
    ASSERT_EQ(m_instance.Create(m_paths, "KV_TOUCH_PANEL_DRIVER"), 0u);
    ASSERT_EQ(m_modelTable.Create(m_paths), 0u);
    // An empty name, as StatusSaysWhichPartCannotBeReached passes, makes status report that it
    // found no touch panel.
    m_modelTable.SetModelName(model);
    ASSERT_EQ(m_driverTable.Create(m_paths), 0u);
    // Status shows this firmware value as "1.23".
    m_driverTable.SetFirmwareVersion(0x0123);
    m_driverTable.SetRotation(90);
    // The same four calibration values go into the table and into the 1920_1080 user key. Status
    // and calibration list then each find 1.007/1.010 and 5.8/4.7 wherever they look.
    m_driverTable.SetCalibration(1.007, 1.010, 5.8, 4.7);
    const std::string key = std::string(kModelKey) + "\\1920_1080";
    m_registry.SetString(RegistryHive::CURRENT_USER, key, "CalibRatioX", CCalibrationStore::FormatValue(1.007));
    m_registry.SetString(RegistryHive::CURRENT_USER, key, "CalibRatioY", CCalibrationStore::FormatValue(1.010));
    m_registry.SetString(RegistryHive::CURRENT_USER, key, "CalibOffsetX", CCalibrationStore::FormatValue(5.8));
    m_registry.SetString(RegistryHive::CURRENT_USER, key, "CalibOffsetY", CCalibrationStore::FormatValue(4.7));
    // As the tray program does, a link over the service's pipes has the service open the device.
    // The link and its helpers end with this method.
    CPipeClientTransport pipes(m_paths);
    CDriverState state;
    DriverSharedData unmapped;
    std::atomic<const ModelEntry*> none{nullptr};
    const int32_t osType = OS_TYPE_WIN7;
    NoScreen screen;
    CSystemClock clock;
    DriverLink link({pipes, state, unmapped, none, osType, screen, clock});
    link.SetUsePipe(true);
    ASSERT_TRUE(link.SetDevicePath("\\\\.\\kvtpd700"));
  }

  void TearDown() override { unsetenv("KV_HID"); }

  // Exports every setting to now.json and returns the file's text, so two exports compare byte for
  // byte. A failed export counts as an expectation failure, not a stop.
  std::string Export() {
    const std::string file = m_prefix.Dir() + "/now.json";
    EXPECT_EQ(RunCtl(m_paths, {"settings", "export", file}).m_iExit, CTL_OK);
    return ReadFile(file);
  }

  CTempPrefix m_prefix;
  CPaths m_paths = m_prefix.Paths();
  CSimSystem m_system{m_prefix};
  CChildProcess m_panel;
  CSqliteRegistry m_registry{m_paths};
  CNamedMutex m_instance;
  ModelSharedData m_modelTable;
  DriverSharedData m_driverTable;
};

TEST_F(KavroctlSimTest, StatusJsonCarriesEveryFieldOfTheRunningSystem) {
  StandInForTray();
  CtlRun run = RunCtl(m_paths, {"status", "--json"});
  ASSERT_EQ(run.m_iExit, CTL_OK) << run.m_sErr;
  CJsonValue j;
  std::string error;
  ASSERT_TRUE(CJsonValue::Parse(run.m_sOut, &j, &error)) << error;
  EXPECT_EQ(j.Find("service")->AsString(), "running");
  EXPECT_TRUE(j.Find("driver")->Find("reachable")->AsBool());
  EXPECT_FALSE(j.Find("driver")->Find("version")->AsString().empty());
  EXPECT_TRUE(j.Find("tray")->AsBool());
  const CJsonValue& panel = *j.Find("panel");
  EXPECT_TRUE(panel.Find("found")->AsBool());
  EXPECT_EQ(panel.Find("model")->AsString(), "VT-R700A");
  EXPECT_EQ(panel.Find("modelType")->AsInteger(), 1);
  EXPECT_EQ(panel.Find("firmwareVersion")->AsString(), "1.23");
  EXPECT_EQ(j.Find("inputMode")->AsString(), "Standard");
  EXPECT_EQ(j.Find("touchMode")->AsString(), "Dual");
  EXPECT_EQ(j.Find("rotation")->AsInteger(), 90);
  EXPECT_EQ(j.Find("preset")->AsString(), "NORMAL");
  const CJsonValue& c = *j.Find("calibration");
  EXPECT_TRUE(c.Find("valid")->AsBool());
  EXPECT_EQ(c.Find("resolution")->AsString(), "1920x1080");
  EXPECT_DOUBLE_EQ(c.Find("ratioX")->AsNumber(), 1.007);
  EXPECT_DOUBLE_EQ(c.Find("offsetY")->AsNumber(), 4.7);
  // One request to the driver: what status costs the service.
  EXPECT_EQ(j.Find("serviceRequests")->AsInteger(), 1);

  // In the text form, ratios have three decimals, and offsets have one decimal followed by "px".
  CtlRun text = RunCtl(m_paths, {"status"});
  EXPECT_NE(text.m_sOut.find("calibration: 1920x1080: ratio 1.007/1.010, offset 5.8/4.7 px"),
            std::string::npos) << text.m_sOut;
}

TEST_F(KavroctlSimTest, StatusSaysWhichPartCannotBeReached) {
  // Checked in this order in one system: each case takes away one more part.
  StandInForTray("");
  // The empty model comes first, so the panel is what status names. Each later step must bring the
  // message for the part it removed. The exit code is checked as CTL_UNREACHABLE at both ends, and
  // with --json the reason still goes to stderr.
  EXPECT_EQ(RunProgram("status"), CTL_UNREACHABLE);
  std::string err;
  RunProgram("status", &err);
  EXPECT_NE(err.find("found no touch panel"), std::string::npos) << err;
  m_instance.Close();
  RunProgram("status", &err);
  EXPECT_NE(err.find("tray program (tabrix) is not running"), std::string::npos) << err;
  m_system.StopService();
  EXPECT_EQ(RunProgram("status --json", &err), CTL_UNREACHABLE);
  EXPECT_NE(err.find("service (Pansvc) is not running"), std::string::npos) << err;
}

TEST_F(KavroctlSimTest, ExportThenImportGivesBackTheSameSettings) {
  // The values sit in both hives and the program key and include numbers and a string, so the
  // round trip covers each kind.
  m_registry.SetDword(RegistryHive::LOCAL_MACHINE, kModelKey, "PenButon", 257);
  m_registry.SetDword(RegistryHive::LOCAL_MACHINE, kModelKey, "OSDmode", 0xFFFFFFFF);
  m_registry.SetString(RegistryHive::CURRENT_USER, kModelKey, "CalibDirectKey1", "F10");
  m_registry.SetDword(RegistryHive::CURRENT_USER, SettingsStore::PROGRAM_KEY, "LogSize", 64);
  const std::string before = Export();
  const std::string file = m_prefix.Dir() + "/before.json";
  WriteFile(file, before);
  // These two values, changed after the export, must come back through the import.
  m_registry.SetDword(RegistryHive::CURRENT_USER, kModelKey, "InputMode", 0x01);
  m_registry.SetString(RegistryHive::CURRENT_USER, kModelKey, "CalibDirectKey1", "Q");
  ASSERT_EQ(RunProgram("settings import " + file), CTL_OK);
  EXPECT_EQ(Export(), before);
  // OSDmode 0xFFFFFFFF is written out as -1, so the file holds DWORDs as signed 32-bit numbers.
  EXPECT_NE(before.find("\"OSDmode\": -1"), std::string::npos) << before;
}

TEST_F(KavroctlSimTest, AnImportReachesTheDriverAsThePagesWould) {
  StandInForTray();
  const std::string file = m_prefix.Dir() + "/turn.json";
  // The file sets only three user values for one model. The driver must end up with rotation 180
  // and pen button mode 1 in its low byte, and the published table's rotation must follow.
  WriteFile(file, "{\"schema\": 1, \"user\": {\"models\": {\"VT-R700A\": {\"RotationAngle\": 180, "
                  "\"PenButon\": 1, \"InputMode\": 0}}}}");
  CtlRun run = RunCtl(m_paths, {"settings", "import", file});
  ASSERT_EQ(run.m_iExit, CTL_OK) << run.m_sErr;
  EXPECT_NE(run.m_sOut.find("sent to the driver"), std::string::npos) << run.m_sOut;
  DriverSettings held;
  ASSERT_TRUE(m_system.ReadSettings(&held));
  EXPECT_EQ(held.m_uRotation, 180);
  EXPECT_EQ(held.m_uPenButtonMode & 0xFF, 1);
  EXPECT_EQ(m_driverTable.Rotation(), 180u);
}

TEST_F(KavroctlSimTest, ABadFileAppliesNothingAndSaysWhy) {
  // The lock is set first so the "locked" case has a lock to break. The export taken after it is
  // what every refused import must leave untouched.
  ASSERT_EQ(RunCtl(m_paths, {"policy", "lock", "RotationAngle=0"}).m_iExit, CTL_OK);
  const std::string before = Export();
  const std::string good = "{\"schema\": 1, \"user\": {\"models\": {\"VT-R700A\": {\"InputMode\": 1, ";
  const struct {
    const char* what;
    std::string text;
    const char* reason;
  } kCases[] = {
      {"malformed", good + "\"DblClick\": 20,}}}}", "not valid JSON"},
      {"newer schema", "{\"schema\": 2, \"user\": {}}", "newer version (schema 2)"},
      {"out of range", good + "\"DblClick\": 65}}}}", "DblClick: must be between 8 and 64"},
      {"pen with dual", good + "\"RegionDetection\": 0}}}, \"machine\": {\"models\": {\"VT-R700A\": {\"InputMode\": 34}}}}",
       "Pen input mode cannot go with the Dual"},
      {"locked", good + "\"RotationAngle\": 90}}}}", "set by your administrator: RotationAngle"},
      {"truncated", good.substr(0, good.size() - 3), "cut short"},
      {"unknown setting", good + "\"Volume\": 3}}}}", "\"Volume\" is not a setting"},
  };
  // Each case must exit CTL_INVALID with its reason on stderr and leave the export unchanged, so
  // no part of a refused file is applied. The "truncated" case drops good's last three characters,
  // "1, ", so the text ends right after the InputMode key's colon.
  for (const auto& c : kCases) {
    const std::string file = m_prefix.Dir() + "/bad.json";
    WriteFile(file, c.text);
    std::string err;
    EXPECT_EQ(RunProgram("settings import " + file, &err), CTL_INVALID) << c.what;
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(Export(), before) << c.what;
  }
}

TEST_F(KavroctlSimTest, TwoImportsAtOnceLeaveOneWholeFile) {
  // Each file sets many values, so a mix of the two would show.
  std::string files[2];
  // Each file writes the same three values into both hives, with every value differing between the
  // two files. Each of five rounds runs both imports at once, and afterward the user values must
  // all come from one file.
  for (int n = 0; n < 2; ++n) {
    const int speed = n == 0 ? 400 : 900;
    std::string values;
    // A one-name list, so the speed goes in as "DblClickInterval": 400 or 900.
    for (const char* name : {"DblClickInterval"}) values += std::string("\"") + name + "\": " + std::to_string(speed) + ", ";
    values += "\"DblClick\": " + std::to_string(n == 0 ? 10 : 60) + ", \"SingleClick\": " +
              std::to_string(n == 0 ? 9 : 30) + ", \"CalibShortKey\": \"" + (n == 0 ? "A" : "B") + "\"";
    files[n] = m_prefix.Dir() + "/f" + std::to_string(n) + ".json";
    WriteFile(files[n], "{\"schema\": 1, \"machine\": {\"models\": {\"VT-R700A\": {" + values +
                            "}}}, \"user\": {\"models\": {\"VT-R700A\": {" + values + "}}}}");
  }
  const std::string bin = CChildProcess::BinaryPath("kavroctl");
  // The first import runs in the background, and the shell's wait holds until it ends, so both
  // imports are finished before the registry is read.
  const std::string both = bin + " settings import " + files[0] + " >/dev/null & " + bin +
                           " settings import " + files[1] + " >/dev/null; wait";
  for (int round = 0; round < 5; ++round) {
    ASSERT_EQ(std::system(both.c_str()), 0);
    uint32_t interval = 0, click = 0;
    std::string key;
    ASSERT_EQ(m_registry.QueryDword(RegistryHive::CURRENT_USER, kModelKey, "DblClickInterval", &interval), 0u);
    ASSERT_EQ(m_registry.QueryDword(RegistryHive::CURRENT_USER, kModelKey, "DblClick", &click), 0u);
    ASSERT_EQ(m_registry.QueryString(RegistryHive::CURRENT_USER, kModelKey, "CalibShortKey", &key), 0u);
    EXPECT_TRUE((interval == 400 && click == 10 && key == "A") || (interval == 900 && click == 60 && key == "B"))
        << interval << " " << click << " " << key;
  }
}

TEST_F(KavroctlSimTest, APolicyLockHoldsAgainstTheUserHiveAndImport) {
  // InputMode is locked at 1, and CalibDisp is given with no value; show later reports it as 1.
  ASSERT_EQ(RunCtl(m_paths, {"policy", "lock", "InputMode=1", "CalibDisp"}).m_iExit, CTL_OK);
  // The user's own copy disagrees: the tray program puts the locked value back.
  m_registry.SetDword(RegistryHive::CURRENT_USER, kModelKey, "InputMode", 0x20);
  // Load then Enforce writes the locked value over the user's 0x20 and returns more than zero
  // here.
  EXPECT_GT(CMachinePolicy::Load(m_registry).Enforce(m_registry), 0);
  uint32_t value = 0;
  ASSERT_EQ(m_registry.QueryDword(RegistryHive::CURRENT_USER, kModelKey, "InputMode", &value), 0u);
  EXPECT_EQ(value, 1u);
  CtlRun show = RunCtl(m_paths, {"policy", "show"});
  EXPECT_NE(show.m_sOut.find("InputMode = 1"), std::string::npos) << show.m_sOut;
  EXPECT_NE(show.m_sOut.find("CalibDisp = 1"), std::string::npos) << show.m_sOut;
  // A typo locks nothing and says so.
  EXPECT_EQ(RunCtl(m_paths, {"policy", "lock", "Rotation=90"}).m_iExit, CTL_INVALID);
  // Both an unknown name and a value RotationAngle does not take are refused as invalid.
  EXPECT_EQ(RunCtl(m_paths, {"policy", "lock", "RotationAngle=45"}).m_iExit, CTL_INVALID);
  ASSERT_EQ(RunCtl(m_paths, {"policy", "unlock", "InputMode"}).m_iExit, CTL_OK);
  // Unlocking InputMode leaves the CalibDisp lock in place, so show prints only that one line.
  EXPECT_EQ(RunCtl(m_paths, {"policy", "show"}).m_sOut, "CalibDisp = 1\n");
}

TEST_F(KavroctlSimTest, CalibrationListAndShowReadWhatIsStored) {
  StandInForTray();
  const std::string key = std::string(kModelKey) + "\\1280_720";
  // The machine hive's 0.5 gives way to the user's 0.996 for the same value. The "junk" subkey is
  // not a resolution and is not listed.
  m_registry.SetString(RegistryHive::LOCAL_MACHINE, key, "CalibRatioX", "0.5");
  m_registry.SetString(RegistryHive::CURRENT_USER, key, "CalibRatioX", "0.996000");
  m_registry.SetString(RegistryHive::CURRENT_USER, std::string(kModelKey) + "\\junk", "CalibRatioX", "2");
  CtlRun list = RunCtl(m_paths, {"calibration", "list"});
  ASSERT_EQ(list.m_iExit, CTL_OK);
  // Values not stored show as ratio 1.000 and offset 0.0, and the list runs 1280x720 before
  // 1920x1080.
  EXPECT_EQ(list.m_sOut,
            "1280x720: ratio 0.996/1.000, offset 0.0/0.0 px\n"
            "1920x1080: ratio 1.007/1.010, offset 5.8/4.7 px\n");
  CtlRun show = RunCtl(m_paths, {"calibration", "show", "1920x1080", "--json"});
  ASSERT_EQ(show.m_iExit, CTL_OK);
  CJsonValue j;
  std::string error;
  ASSERT_TRUE(CJsonValue::Parse(show.m_sOut, &j, &error)) << error;
  EXPECT_EQ(j.Find("resolution")->AsString(), "1920x1080");
  EXPECT_NEAR(j.Find("offsetX")->AsNumber(), 5.8, 1e-6);
  // A resolution with nothing stored and three malformed ones are all invalid for show.
  for (const char* missing : {"800x600", "0x0", "1920x", "abc"})
    EXPECT_EQ(RunCtl(m_paths, {"calibration", "show", missing}).m_iExit, CTL_INVALID) << missing;
}

TEST(KavroctlCommandLineTest, EveryCommandAnswersHelpAndWrongWordsAreUsageErrors) {
  // A fresh prefix with nothing started: help and usage errors need no service, driver or panel.
  CTempPrefix prefix;
  for (const char* command : {"status", "settings", "policy", "calibration", "selftest"}) {
    CtlRun run = RunCtl(prefix.Paths(), {command, "--help"});
    EXPECT_EQ(run.m_iExit, CTL_OK) << command;
    EXPECT_NE(run.m_sOut.find(std::string("usage: kavroctl ") + command), std::string::npos) << command;
  }
  // The wrong words cover no command, an unknown command, unknown flags, and commands missing a
  // required word: export without a file, policy without a verb, lock without names, and show
  // without a resolution.
  const std::vector<std::vector<std::string>> kWrong = {
      {}, {"frobnicate"}, {"status", "--yaml"}, {"settings", "export"}, {"policy"},
      {"policy", "lock"}, {"calibration", "show"}, {"selftest", "--yaml"}};
  for (const auto& args : kWrong) EXPECT_EQ(RunCtl(prefix.Paths(), args).m_iExit, CTL_USAGE);
}

}  // namespace
}  // namespace kv::test
