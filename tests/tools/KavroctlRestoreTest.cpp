// kavroctl calibration restore: a kept calibration comes back into the store of its
// resolution, and, for the resolution on the screen, into the driver through the real
// service, as the tray program would apply it; refusals leave everything as it was.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/NamedMutex.h"
#include "platform/posix/SqliteRegistry.h"
#include "tabrix/calibration/CalibrationHistory.h"
#include "tabrix/calibration/CalibrationStore.h"
#include "tabrix/driverlink/DriverLink.h"
#include "tabrix/driverlink/DriverSharedData.h"
#include "tabrix/driverlink/DriverState.h"
#include "tabrix/driverlink/PipeClientTransport.h"
#include "tabrix/settings/JsonValue.h"
#include "tests/tabrix/SimSystem.h"
#include "tests/tools/KavroctlRun.h"
#include "tools/kavroctl/NoScreen.h"

namespace kv::test {
namespace {

constexpr const char* kModelKey = "SOFTWARE\\KAVRO\\Corvane\\Setting\\VT-R700A";

// Always reports 1920x1080, which makes that the screen's resolution for the tool. A restore for
// it reaches the driver; a restore for any other resolution is only stored.
class CFixedScreen final : public ScreenSizeSource {
 public:
  void PrimaryScreenSize(uint32_t* w, uint32_t* h) override { *w = 1920, *h = 1080; }
};

class KavroctlRestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_system.StartDriver());
    ASSERT_TRUE(m_system.StartService());
    // The tray program: its instance, its table, and the driver opened by the service.
    ASSERT_EQ(m_instance.Create(m_paths, "KV_TOUCH_PANEL_DRIVER"), 0u);
    ASSERT_EQ(m_table.Create(m_paths), 0u);
    CPipeClientTransport pipes(m_paths);
    CDriverState state;
    DriverSharedData unmapped;
    std::atomic<const ModelEntry*> none{nullptr};
    const int32_t osType = OS_TYPE_WIN7;
    CNoScreen screen;
    CSystemClock clock;
    DriverLink link({pipes, state, unmapped, none, osType, screen, clock});
    link.SetUsePipe(true);
    ASSERT_TRUE(link.SetDevicePath("\\\\.\\kvtpd700"));
    // Kept: for 1920x1080 one own and one WIDE; for 1280x720 two own.
    Keep("1920_1080", PRESET_NONE, {"2026-11-02 09:00", {1.004, 1.006, 3.5, 2.5}, 1.2, 0.6});
    Keep("1920_1080", PRESET_WIDE, {"2026-11-01 08:00", {1.020, 0.990, -4.0, 6.0}, -1, -1});
    Keep("1280_720", PRESET_NONE, {"2026-10-01 10:00", {0.980, 0.970, 1.0, 1.0}, 2.0, 1.0});
    Keep("1280_720", PRESET_NONE, {"2026-10-02 10:00", {0.990, 0.995, 2.0, 3.0}, 1.0, 0.5});
    // OSDmode starts at 1, so a test can tell whether a restore set it (0 after WIDE, 0xFFFFFFFF
    // after an own entry) or left it alone.
    m_registry.SetDword(RegistryHive::CURRENT_USER, kModelKey, "OSDmode", 1);
  }

  // Each resolution's history lives in the model key's subkey named for that resolution, such as
  // 1920_1080.
  void Keep(const std::string& resolution, ScreenSizePreset preset, const HistoryEntry& entry) {
    CCalibrationHistory(m_registry, std::string(kModelKey) + "\\" + resolution).Add(preset, entry);
  }

  // Builds the same backends as RunCtl but swaps in m_screen as the screen source, so the tool
  // sees 1920x1080. stdout and stderr go to temporary files that Drain reads back and closes.
  CtlRun Run(const std::vector<std::string>& args) {
    CCtlBackends backends(m_paths);
    CtlSystem s = backends.System();
    CtlSystem system{s.m_paths, s.m_registry, s.m_services, s.m_pipes, s.m_hid, m_screen, s.m_clock};
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    CtlRun run;
    run.m_iExit = CKavroctl(system, out, err).Run(args);
    run.m_sOut = Drain(out);
    run.m_sErr = Drain(err);
    return run;
  }

  std::string Stored(const std::string& resolution, const char* name) {
    // A missing value is not an error here: the query's result is ignored, and text starts empty.
    std::string text;
    m_registry.QueryString(RegistryHive::CURRENT_USER, std::string(kModelKey) + "\\" + resolution, name, &text);
    return text;
  }
  uint32_t OsdMode() {
    uint32_t v = 0;
    m_registry.QueryDword(RegistryHive::CURRENT_USER, kModelKey, "OSDmode", &v);
    return v;
  }
  // A failed read fails the test but still returns default-built settings.
  DriverSettings Held() {
    DriverSettings held;
    EXPECT_TRUE(m_system.ReadSettings(&held));
    return held;
  }

  CTempPrefix m_prefix;
  CPaths m_paths = m_prefix.Paths();
  CSimSystem m_system{m_prefix};
  CSqliteRegistry m_registry{m_paths};
  CNamedMutex m_instance;
  DriverSharedData m_table;
  CFixedScreen m_screen;
};

TEST_F(KavroctlRestoreTest, AnotherResolutionIsOnlyStored) {
  const DriverSettings before = Held();
  // Number 2 of the two own 1280x720 entries is the one added first (ratio 0.980, offset Y 1.0),
  // so numbering runs from the newest. Since 1280x720 is not the screen's resolution, the driver
  // settings, OSDmode and the table's calibration stay as they were.
  CtlRun run = Run({"calibration", "restore", "1280x720", "2"});
  ASSERT_EQ(run.m_iExit, CTL_OK) << run.m_sErr;
  EXPECT_NE(run.m_sOut.find("2026-10-01 10:00"), std::string::npos) << run.m_sOut;
  // Compared through FormatValue, so the test holds whatever text form the store writes.
  EXPECT_EQ(Stored("1280_720", "CalibRatioX"), CCalibrationStore::FormatValue(0.980));
  EXPECT_EQ(Stored("1280_720", "CalibOffsetY"), CCalibrationStore::FormatValue(1.0));
  EXPECT_EQ(Held(), before);
  EXPECT_EQ(OsdMode(), 1u);
  EXPECT_FALSE(m_table.Calibration().m_uValid);
}

TEST_F(KavroctlRestoreTest, TheScreensResolutionReachesTheDriverAndThePreset) {
  // Number 2 is the WIDE one: the user's own come first, as the tray program lists them.
  CtlRun show = Run({"calibration", "restore", "1920x1080", "2"});
  ASSERT_EQ(show.m_iExit, CTL_OK) << show.m_sErr;
  const DriverSettings held = Held();
  // The driver holds ratios times 1000 and offsets as integers: 1.020 becomes 1020, 0.990 becomes
  // 990 and -4.0 becomes -4. The WIDE preset also sets OSDmode to 0.
  EXPECT_EQ(held.m_iRatioX, 1020);
  EXPECT_EQ(held.m_iRatioY, 990);
  EXPECT_EQ(held.m_iOffsetX, -4);
  EXPECT_EQ(held.m_uScreenWidth, 1920);
  EXPECT_EQ(Stored("1920_1080", "CalibRatioY"), CCalibrationStore::FormatValue(0.990));
  EXPECT_EQ(OsdMode(), 0u);
  EXPECT_DOUBLE_EQ(m_table.Calibration().m_dOffsetY, 6.0);
  // Without N the newest own one.
  ASSERT_EQ(Run({"calibration", "restore", "1920_1080"}).m_iExit, CTL_OK);
  EXPECT_EQ(Held().m_iRatioX, 1004);
  EXPECT_EQ(OsdMode(), 0xFFFFFFFFu);

  CtlRun listed = Run({"calibration", "show", "1920x1080", "--json"});
  CJsonValue j;
  std::string error;
  ASSERT_TRUE(CJsonValue::Parse(listed.m_sOut, &j, &error)) << error << listed.m_sOut;
  const auto& kept = j.Find("kept")->Items();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1].Find("preset")->AsString(), "WIDE");
  // The WIDE entry, listed second after the own one, reports worstPx as null.
  EXPECT_TRUE(kept[1].Find("worstPx")->IsNull());
}

TEST_F(KavroctlRestoreTest, RefusalsChangeNothing) {
  const std::string stored = Stored("1920_1080", "CalibRatioX");
  const DriverSettings before = Held();
  const struct {
    std::vector<std::string> args;
    int exit;
    const char* reason;
  } kCases[] = {
      {{"calibration", "restore", "abc"}, CTL_INVALID, "no resolution"},
      {{"calibration", "restore", "1920x"}, CTL_INVALID, "no resolution"},
      {{"calibration", "restore", "0x0"}, CTL_INVALID, "no resolution"},
      {{"calibration", "restore", "1920x1080", "0"}, CTL_INVALID, "no number"},
      {{"calibration", "restore", "1920x1080", "-1"}, CTL_INVALID, "no number"},
      {{"calibration", "restore", "1920x1080", "3"}, CTL_INVALID, "Only 2"},
      {{"calibration", "restore", "800x600"}, CTL_INVALID, "No earlier calibration"},
      {{"calibration", "restore"}, CTL_USAGE, "usage"},
      {{"calibration", "restore", "1920x1080", "1", "2"}, CTL_USAGE, "usage"},
  };
  // Each case must give its exit code and carry its reason on stderr; the last argument names the
  // case when it fails. "3" is refused because 1920x1080 keeps only two entries.
  for (const auto& c : kCases) {
    CtlRun run = Run(c.args);
    EXPECT_EQ(run.m_iExit, c.exit) << c.args.back();
    EXPECT_NE(run.m_sErr.find(c.reason), std::string::npos) << c.args.back() << ": " << run.m_sErr;
  }
  // The administrator fixed the preset: WIDE would change it; another resolution's store may.
  ASSERT_EQ(Run({"policy", "lock", "OSDmode=1"}).m_iExit, CTL_OK);
  // With OSDmode locked at 1, the WIDE restore for the screen's resolution would set it to 0, so
  // it is refused. The 1280x720 store is not tied to the preset and may still be restored.
  CtlRun locked = Run({"calibration", "restore", "1920x1080", "2"});
  EXPECT_EQ(locked.m_iExit, CTL_REFUSED);
  EXPECT_NE(locked.m_sErr.find("set by your administrator: OSDmode"), std::string::npos) << locked.m_sErr;
  EXPECT_EQ(Run({"calibration", "restore", "1280x720"}).m_iExit, CTL_OK);
  ASSERT_EQ(Run({"policy", "unlock"}).m_iExit, CTL_OK);
  // The driver cannot be reached: nothing stored either.
  m_system.StopService();
  // With the service stopped, the restore stops before storing: the stored ratio and OSDmode are
  // both checked unchanged.
  CtlRun down = Run({"calibration", "restore", "1920x1080", "2"});
  EXPECT_EQ(down.m_iExit, CTL_UNREACHABLE);
  EXPECT_NE(down.m_sErr.find("nothing was changed"), std::string::npos) << down.m_sErr;
  EXPECT_EQ(Stored("1920_1080", "CalibRatioX"), stored);
  EXPECT_EQ(OsdMode(), 1u);
  ASSERT_TRUE(m_system.StartService());
  // After the restart the driver still holds what it held before any case ran, including after the
  // allowed 1280x720 restore.
  EXPECT_EQ(Held(), before);
}

}  // namespace
}  // namespace kv::test
