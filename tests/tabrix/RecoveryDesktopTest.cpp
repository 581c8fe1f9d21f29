// The real tray program takes the pen up again by itself, as a person expects: after the
// service and the driver were restarted under it, after a cable that came loose for a
// moment, and after a burst of plugging during which its menu still answers.
#include <gtest/gtest.h>

#include <string>

#include "common/DriverSettings.h"
#include "tests/tabrix/TrayDesktopFixture.h"

namespace kv {
namespace {

using namespace std::chrono_literals;
using test::WaitUntil;

class RecoveryDesktopTest : public test::CTrayDesktopFixture {
 protected:
  void StartTray() {
    ASSERT_TRUE(m_tabrix.Start("tabrix"));
    ASSERT_TRUE(WaitUntil(60s, [&] { return m_desktop.TrayIcons().size() == 1; })) << "no tray icon";
    ASSERT_TRUE(DriverOnShown(true));
    ASSERT_TRUE(InputEnabled(1));
  }
  // The driver holds what the program sent it at start, and the button watch waits on it.
  bool DriverHolds(const DriverSettings& expected) {
    return WaitUntil(30s, [&] {
      DriverSettings s;
      return m_sim.ReadSettings(&s) && s.m_uInputEnable == 1 &&
             s.m_uScreenWidth == expected.m_uScreenWidth &&
             s.m_uScreenHeight == expected.m_uScreenHeight && s.m_iRatioX == expected.m_iRatioX &&
             s.m_iRatioY == expected.m_iRatioY && s.m_uPenButtonMode == expected.m_uPenButtonMode &&
             m_sim.Control("waiting") == "1";
    });
  }
  int ReappliesSeen() { return std::stoi(m_panelCtl("count 0")); }  // GetDipSWStatus
};

TEST_F(RecoveryDesktopTest, ServiceAndDriverRestartedUnderTheTrayThePenComesBack) {
  ASSERT_NO_FATAL_FAILURE(StartTray());
  DriverSettings before;
  ASSERT_TRUE(m_sim.ReadSettings(&before));
  ASSERT_NE(before.m_uScreenWidth, 0);

  m_sim.KillService();
  ASSERT_TRUE(m_sim.RestartDriver());
  ASSERT_TRUE(DriverOnShown(false)) << "the loss went unnoticed";
  setenv("KV_SERVICE_MANAGER", "1", 1);
  ASSERT_TRUE(m_sim.StartService());
  unsetenv("KV_SERVICE_MANAGER");

  EXPECT_TRUE(DriverOnShown(true)) << "still off after the service came back";
  EXPECT_TRUE(DriverHolds(before)) << "the driver is on without its settings";
  EXPECT_TRUE(m_tabrix.Running());
}

TEST_F(RecoveryDesktopTest, SwitchedOnFromTheMenuARestartedDriverGetsItsSettingsAgain) {
  ASSERT_NO_FATAL_FAILURE(StartTray());
  DriverSettings before;
  ASSERT_TRUE(m_sim.ReadSettings(&before));
  // Hardware Information, Disable TP Driver; the question answered Yes.
  ASSERT_TRUE(OpenMenu());
  ASSERT_NE(m_desktop.WaitForPopup(100, 100, 10000), 0u) << "no menu";
  ASSERT_TRUE(m_desktop.Key("t"));
  ASSERT_TRUE(m_desktop.Key("d"));
  const unsigned long box = m_desktop.WaitForShownWindow("Corvane", 10000);
  ASSERT_NE(box, 0u) << "no question";
  ASSERT_TRUE(m_desktop.KeyTo(box, "Return"));
  ASSERT_TRUE(InputEnabled(0));

  ASSERT_TRUE(m_sim.RestartDriver());
  ASSERT_TRUE(OpenMenu());
  ASSERT_NE(m_desktop.WaitForPopup(100, 100, 10000), 0u) << "no menu";
  ASSERT_TRUE(m_desktop.Key("t"));
  ASSERT_TRUE(m_desktop.Key("d"));
  EXPECT_TRUE(DriverOnShown(true));
  EXPECT_TRUE(DriverHolds(before)) << "switched on, the driver holds none of the settings";
}

TEST_F(RecoveryDesktopTest, ACableLooseForAMomentLeavesThePenWorking) {
  ASSERT_NO_FATAL_FAILURE(StartTray());
  ASSERT_EQ(m_panelCtl("unplug"), "ok");
  // The removal is being handled (its banner shows) when the panel is back.
  ASSERT_TRUE(DriverOnShown(false));
  ASSERT_EQ(m_panelCtl("plug"), "ok");
  EXPECT_TRUE(DriverOnShown(true)) << "the pen stayed dead after the replug";
  EXPECT_TRUE(InputEnabled(1));
}

TEST_F(RecoveryDesktopTest, ABurstOfPluggingKeepsTheMenuAnsweringAndEndsWithThePenOn) {
  ASSERT_NO_FATAL_FAILURE(StartTray());
  const int reapplies = ReappliesSeen();
  for (int i = 0; i < 200; ++i) ASSERT_EQ(m_panelCtl(i % 2 ? "plug" : "unplug"), "ok");

  ASSERT_TRUE(OpenMenu());
  EXPECT_NE(m_desktop.WaitForPopup(100, 100, 2000), 0u) << "the menu did not answer within 2 s";
  ASSERT_TRUE(m_desktop.Key("Escape"));

  EXPECT_TRUE(DriverOnShown(true)) << "the burst ended with the panel plugged, the pen is off";
  EXPECT_TRUE(InputEnabled(1));
  // One removal and one arrival at most were handled, not a hundred of each.
  EXPECT_LE(ReappliesSeen() - reapplies, 3);
}

}  // namespace
}  // namespace kv
