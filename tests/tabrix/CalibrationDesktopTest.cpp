// Pen calibration as a person does it, with the real programs on a real X server: the hot
// key, the selection, four crosses touched with the pen (the driver stand-in holds the
// raw point, the click is the pen's lift), Y to apply; the driver and the store then hold
// the correction and the crosses are gone. Also what ends or opens a calibration by
// itself: a resolution change halfway through, and the first start after installing.
#include <gtest/gtest.h>

#include "platform/posix/SqliteRegistry.h"
#include "tabrix/calibration/CalibrationGeometry.h"
#include "tests/tabrix/TrayDesktopFixture.h"

namespace kv {
namespace {

using namespace std::chrono_literals;
using test::WaitUntil;

class CalibrationDesktopTest : public test::CTrayDesktopFixture {
 protected:
  bool ShownWindow(const std::string& title) {
    for (unsigned long w : m_desktop.FindWindows(title))
      if (m_desktop.IsShown(w)) return true;
    return false;
  }
  bool SurfaceShown() { return ShownWindow("KV_TPdrv_Window"); }
  bool StartIntoTray() {
    return m_tabrix.Start("tabrix") &&
           WaitUntil(60s, [&] { return m_desktop.TrayIcons().size() == 1; }) && InputEnabled(1);
  }
  bool StartCrosses() {
    if (!m_desktop.Key("ctrl+shift+d")) return false;
    const unsigned long selection = m_desktop.WaitForShownWindow("Select Calibration", 30000);
    if (selection != 0) m_desktop.Screenshot(m_prefix.Dir() + "/selection.png");
    return selection != 0 && m_desktop.KeyTo(selection, "Return") &&
           WaitUntil(30s, [&] { return SurfaceShown(); }) && WaitUntil(20s, [&] {
             DriverSettings s;
             return m_sim.ReadSettings(&s) && s.m_uCalibrationSwitch == 0;
           });
  }
  uint32_t StartupCalibDisp(RegistryHive hive) {
    CSqliteRegistry registry(m_prefix.Paths());
    uint32_t value = 0xFFFFFFFF;
    registry.QueryDword(hive, MODEL_KEY, "StartupCalibDisp", &value);
    return value;
  }
  // The pen lands on (x, y), 10 px right and 5 px low of where the panel reports it to
  // be, and lifts; true once the program has taken the point from the driver.
  bool Touch(int x, int y) {
    const int64_t rx = (int64_t{x + 10} * 65535 + 1919) / 1920;
    const int64_t ry = (int64_t{y + 5} * 65535 + 1079) / 1080;
    if (m_sim.Control("touch " + std::to_string(rx) + " " + std::to_string(ry)) != "ok") return false;
    if (!m_desktop.Click(x, y)) return false;
    return WaitUntil(20s, [&] { return m_sim.Control("touchpoint").rfind("ffffffffffffffff", 0) == 0; });
  }
};

TEST_F(CalibrationDesktopTest, HotKeyAdvancedFourCrossesAndYes) {
  ASSERT_TRUE(StartIntoTray()) << "no tray icon, or the driver is off";
  // No preset is installed for this screen: Advanced is the choice already.
  ASSERT_TRUE(StartCrosses()) << "no crosses, or the driver is not in calibration mode";
  const CCalibrationGeometry screen(1920, 1080);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(Touch(screen.Centre(i).x, screen.Centre(i).y)) << i;
  const unsigned long question = m_desktop.WaitForShownWindow("Corvane", 30000);
  ASSERT_NE(question, 0u) << "no apply question";
  // The question leaves the message panel, frame included, in sight.
  const ScreenRect panel = screen.MessagePanel();
  EXPECT_TRUE(WaitUntil(10s, [&] {
    int x, y, w, h;
    return m_desktop.Geometry(question, &x, &y, &w, &h) &&
           (y >= panel.bottom || y + h <= panel.top || x >= panel.right || x + w <= panel.left);
  })) << "the question covers the message panel";
  m_desktop.Screenshot(m_prefix.Dir() + "/question.png");
  ASSERT_TRUE(m_desktop.KeyTo(question, "y"));

  ASSERT_TRUE(WaitUntil(20s, [&] { return !SurfaceShown(); })) << "the crosses stayed";
  DriverSettings s;
  ASSERT_TRUE(WaitUntil(20s, [&] { return m_sim.ReadSettings(&s) && s.m_uCalibrationSwitch == 1; }));
  EXPECT_EQ(s.m_iRatioX, 1000);
  EXPECT_EQ(s.m_iRatioY, 1000);
  EXPECT_EQ(s.m_iOffsetX, 10);
  EXPECT_EQ(s.m_iOffsetY, 5);
  CSqliteRegistry registry(m_prefix.Paths());
  std::string offset;
  ASSERT_EQ(registry.QueryString(RegistryHive::CURRENT_USER,
                                 "SOFTWARE\\KAVRO\\Corvane\\Setting\\VT-R700A\\1920_1080",
                                 "CalibOffsetX", &offset), 0u);
  EXPECT_EQ(offset.substr(0, offset.find('\0')), "10.000000");
}

// After Y the new values are on trial: a person who does nothing gets the old ones back,
// one who presses Enter on the box keeps the new ones.
class KeepOrRevertDesktopTest : public CalibrationDesktopTest {
 protected:
  unsigned long CalibrateAndAnswerYes() {
    if (!StartIntoTray() || !StartCrosses()) return 0;
    const CCalibrationGeometry screen(1920, 1080);
    for (int i = 0; i < 4; ++i)
      if (!Touch(screen.Centre(i).x, screen.Centre(i).y)) return 0;
    const unsigned long question = m_desktop.WaitForShownWindow("Corvane", 30000);
    if (question == 0) return 0;
    m_desktop.Screenshot(m_prefix.Dir() + "/accuracy.png");
    if (!m_desktop.KeyTo(question, "y")) return 0;
    return m_desktop.WaitForShownWindow("Keep Calibration", 30000);
  }
  DriverSettings Driver() {
    DriverSettings s;
    m_sim.ReadSettings(&s);
    return s;
  }
  std::string StoredOffsetX() {
    CSqliteRegistry registry(m_prefix.Paths());
    std::string offset;
    registry.QueryString(RegistryHive::CURRENT_USER, std::string(MODEL_KEY) + "\\1920_1080",
                         "CalibOffsetX", &offset);
    return offset.substr(0, offset.find('\0'));
  }
  bool Remembered() {
    CSqliteRegistry registry(m_prefix.Paths());
    std::string entry;
    return registry.QueryString(RegistryHive::CURRENT_USER,
                                std::string(MODEL_KEY) + "\\1920_1080\\History\\Manual", "0",
                                &entry) == 0;
  }
};

TEST_F(KeepOrRevertDesktopTest, NoAnswerBringsTheOldValuesBack) {
  const unsigned long box = CalibrateAndAnswerYes();
  ASSERT_NE(box, 0u) << "no keep-or-revert box after Y";
  ASSERT_TRUE(WaitUntil(20s, [&] { return Driver().m_iOffsetX == 10; })) << "the new values never arrived";
  m_desktop.Screenshot(m_prefix.Dir() + "/countdown.png");
  EXPECT_EQ(StoredOffsetX(), "10.000000");
  // Nobody answers: the countdown runs out by itself.
  ASSERT_TRUE(WaitUntil(45s, [&] { return Driver().m_iOffsetX == 0 && Driver().m_iOffsetY == 0; }))
      << "the old values did not come back";
  EXPECT_EQ(Driver().m_uCalibrationSwitch, 1);
  EXPECT_TRUE(WaitUntil(20s, [&] { return !ShownWindow("Keep Calibration"); }));
  EXPECT_NE(StoredOffsetX(), "10.000000");
  EXPECT_FALSE(Remembered());
}

TEST_F(KeepOrRevertDesktopTest, EnterKeepsTheNewValues) {
  const unsigned long box = CalibrateAndAnswerYes();
  ASSERT_NE(box, 0u) << "no keep-or-revert box after Y";
  ASSERT_TRUE(m_desktop.KeyTo(box, "Return"));
  ASSERT_TRUE(WaitUntil(20s, [&] { return Remembered(); })) << "Keep was not taken";
  EXPECT_TRUE(WaitUntil(20s, [&] { return !ShownWindow("Keep Calibration"); }));
  const DriverSettings s = Driver();
  EXPECT_EQ(s.m_iOffsetX, 10);
  EXPECT_EQ(s.m_iOffsetY, 5);
  EXPECT_EQ(StoredOffsetX(), "10.000000");
}

TEST_F(CalibrationDesktopTest, ResolutionChangeHalfwayEndsTheCalibrationThenAsks) {
  ASSERT_TRUE(StartIntoTray());
  ASSERT_TRUE(StartCrosses());
  const CCalibrationGeometry screen(1920, 1080);
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(Touch(screen.Centre(i).x, screen.Centre(i).y)) << i;

  ASSERT_TRUE(SetScreenSize(1280, 1024));
  ASSERT_TRUE(WaitUntil(20s, [&] { return !SurfaceShown(); })) << "the crosses stayed";
  // The question comes once the crosses are gone, about the new size.
  const unsigned long question = m_desktop.WaitForShownWindow("Corvane", 30000);
  ASSERT_NE(question, 0u) << "no resolution question";
  m_desktop.Screenshot(m_prefix.Dir() + "/question.png");
  DriverSettings s;
  ASSERT_TRUE(WaitUntil(20s, [&] { return m_sim.ReadSettings(&s) && s.m_uCalibrationSwitch == 1; }));
  EXPECT_EQ(s.m_iRatioX, 1000);
  EXPECT_EQ(s.m_iRatioY, 1000);
  EXPECT_EQ(s.m_iOffsetX, 0);
  EXPECT_EQ(s.m_iOffsetY, 0);
  CSqliteRegistry registry(m_prefix.Paths());
  std::string ratio;
  EXPECT_NE(registry.QueryString(RegistryHive::CURRENT_USER, std::string(MODEL_KEY) + "\\1280_1024",
                                 "CalibRatioX", &ratio), 0u)
      << "stored for the new size: " << ratio;

  // Yes: the calibration starts over on the new screen.
  ASSERT_TRUE(m_desktop.KeyTo(question, "y"));
  const unsigned long selection = m_desktop.WaitForShownWindow("Select Calibration", 30000);
  ASSERT_NE(selection, 0u) << "Yes did not open the calibration";
  m_desktop.Screenshot(m_prefix.Dir() + "/selection-1280.png");
  ASSERT_TRUE(m_desktop.KeyTo(selection, "Escape"));
  EXPECT_TRUE(m_desktop.WaitForNoWindow("Select Calibration", 20000));
}

TEST_F(CalibrationDesktopTest, FirstStartAfterInstallingOpensTheCalibrationOnce) {
  {
    CSqliteRegistry registry(m_prefix.Paths());
    ASSERT_EQ(registry.DeleteValue(RegistryHive::CURRENT_USER, MODEL_KEY, "StartupCalibDisp"), 0u);
  }
  test::CChildProcess install;
  ASSERT_TRUE(install.Start("tabrix", {"/Install"}));
  int status = -1;
  ASSERT_TRUE(install.WaitExit(60000, &status));
  ASSERT_EQ(StartupCalibDisp(RegistryHive::LOCAL_MACHINE), 1u);

  ASSERT_TRUE(m_tabrix.Start("tabrix"));
  const unsigned long selection = m_desktop.WaitForShownWindow("Select Calibration", 60000);
  ASSERT_NE(selection, 0u) << "the first start did not open the calibration";
  m_desktop.Screenshot(m_prefix.Dir() + "/first-start.png");
  EXPECT_EQ(StartupCalibDisp(RegistryHive::LOCAL_MACHINE), 0u);
  EXPECT_EQ(StartupCalibDisp(RegistryHive::CURRENT_USER), 0u);
  ASSERT_TRUE(m_desktop.KeyTo(selection, "Escape"));
  ASSERT_TRUE(m_desktop.WaitForNoWindow("Select Calibration", 20000));

  // The next start does not ask again: the selection would open before the tray icon.
  m_tabrix.Stop(SIGTERM);
  ASSERT_TRUE(StartIntoTray());
  EXPECT_FALSE(ShownWindow("Select Calibration"));
}

}  // namespace
}  // namespace kv
