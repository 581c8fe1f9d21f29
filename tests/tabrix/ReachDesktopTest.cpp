// The screens reached without the tray: "tabrix /Properties", "/Calibrate" and
// "/TestDisplay" ask the running program to open them, or start it and open them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>

#include "tests/tabrix/TrayDesktopFixture.h"

namespace kv {
namespace {

using namespace std::chrono_literals;
using test::WaitUntil;

class ReachDesktopTest : public test::CTrayDesktopFixture {
 protected:
  // The switch run ends by itself, successfully, and leaves the running program be.
  void AskRunning(const std::string& sw) {
    test::CChildProcess asker;
    ASSERT_TRUE(asker.Start("tabrix", {sw}));
    int status = -1;
    ASSERT_TRUE(asker.WaitExit(30000, &status)) << sw << " did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << sw;
    EXPECT_TRUE(m_tabrix.Running()) << sw;
  }
  // The screen shows; Escape closes it again when it is a dialog that ends so.
  void ExpectScreen(const std::string& title, bool close = true) {
    const unsigned long window = m_desktop.WaitForShownWindow(title, 30000);
    ASSERT_NE(window, 0u) << "no " << title;
    if (!close) return;
    ASSERT_TRUE(m_desktop.KeyTo(window, "Escape"));
    ASSERT_TRUE(m_desktop.WaitForNoWindow(title, 10000)) << title << " stayed";
  }
};

TEST_F(ReachDesktopTest, EachSwitchOpensItsScreenInTheRunningProgram) {
  ASSERT_TRUE(m_tabrix.Start("tabrix"));
  ASSERT_TRUE(WaitUntil(60s, [&] { return m_desktop.TrayIcons().size() == 1; })) << "no tray icon";
  ASSERT_TRUE(InputEnabled(1));
  const struct {
    const char* m_pszSwitch;
    const char* m_pszTitle;
    bool m_bCloses;
  } cases[] = {
      {"/Properties", "Property Settings", true},
      {"/Calibrate", "Select Calibration", true},
      // It stays until closed with the mouse: the last one.
      {"/TestDisplay", "Test Information Display", false},
  };
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(AskRunning(c.m_pszSwitch));
    ASSERT_NO_FATAL_FAILURE(ExpectScreen(c.m_pszTitle, c.m_bCloses));
  }
  // Nothing else was started: still one program in the tray, and no warning of a second.
  EXPECT_EQ(m_desktop.TrayIcons().size(), 1u);
  EXPECT_TRUE(m_desktop.FindWindows("Second Instance Warning").empty());
}

TEST_F(ReachDesktopTest, WithoutARunningProgramTheSwitchStartsItAndOpensTheScreen) {
  ASSERT_TRUE(m_tabrix.Start("tabrix", {"/Properties"}));
  ASSERT_NO_FATAL_FAILURE(ExpectScreen("Property Settings"));
  // It is the running program now, in the tray, with the panel set up.
  EXPECT_TRUE(m_tabrix.Running());
  EXPECT_TRUE(WaitUntil(30s, [&] { return m_desktop.TrayIcons().size() == 1; }));
  EXPECT_TRUE(InputEnabled(1));
}

}  // namespace
}  // namespace kv
