// Reaching the program when its tray icon cannot: the notice said once when no tray takes
// the icon, and which screens another start may open in the running program.
#include <gtest/gtest.h>

#include <memory>

#include "platform/posix/FileSystemParameters.h"
#include "platform/posix/SimHidBus.h"
#include "platform/posix/SqliteRegistry.h"
#include "tabrix/app/NoTrayNotice.h"
#include "tabrix/app/TrayMenu.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempPrefix.h"
#include "tests/tabrix/AppFakes.h"
#include "tests/tabrix/CalibrationFakes.h"
#include "tests/tabrix/FakePipeTransport.h"

namespace kv {
namespace {

// Stands in for the desktop notification service. Each notice is recorded as one
// "app|summary|body" string, so a test can match the whole notice, and the reply from m_bServer
// says whether a server heard it.
class CFakeNotifier final : public DesktopNotifier {
 public:
  bool Notify(const std::string& app, const std::string& summary, const std::string& body) override {
    m_said.push_back(app + "|" + summary + "|" + body);
    return m_bServer;
  }
  // Set to false to make Notify report that no notification server answered, while the attempt is
  // still recorded in m_said.
  bool m_bServer = true;
  std::vector<std::string> m_said;
};

class TrayReachTest : public ::testing::Test {
 protected:
  // m_system is declared after every member it is built from, so all of them are constructed
  // first. m_paths comes from m_prefix before the registry, parameters and HID bus are built from
  // it. The notifier goes in the last slot.
  TrayReachTest()
      : m_paths(m_prefix.Paths()), m_registry(m_paths), m_parameters(m_paths), m_hid(m_paths),
        m_system{m_paths,   m_prefix.Dir(), m_clock,    m_registry, m_parameters,
                 m_pipes,   m_hid,          m_display,  m_boxes,    m_processes,
                 m_services, m_windows,     m_beeper,   m_hotKeys,  m_version,
                 4242,      16,             0x0409,     nullptr,    &m_notifier} {}

  // The shell must exist before the window that takes it. The memory log is started here because
  // the tests read its Contents later.
  void SetUp() override {
    m_shell = std::make_unique<CAppShell>(m_system);
    m_shell->m_bPanelConnected = true;
    ASSERT_TRUE(m_shell->MemoryLog().Start(4096));
    m_window = std::make_unique<CCalibrationWnd>(*m_shell, m_views);
    m_views.CreateMainWindow(*m_window);
  }
  void TearDown() override { m_window->OnClose(); }

  // The first-add timer's ticks for that long, as the view fires them.
  void TickFirstAdd(uint32_t ms) {
    // Fires once per FIRST_ADD_MS step and advances the fake clock after each fire, so a partial
    // step still fires. For example, with a step of 500 and ms = 1200, it fires at t = 0, 500 and
    // 1000. With ms = 0 it fires nothing.
    for (uint32_t t = 0; t < ms; t += CCalibrationWnd::FIRST_ADD_MS) {
      m_views.FireFirstAdd();
      m_clock.Advance(CCalibrationWnd::FIRST_ADD_MS);
    }
  }
  // The tests set this view's m_bTrayReady to make the tray take or refuse the icon.
  test::CFakeMainWindowView& View() { return m_views.m_view; }

  test::CTempPrefix m_prefix;
  CPaths m_paths;
  test::CFakeClock m_clock;
  CSqliteRegistry m_registry;
  CFileSystemParameters m_parameters;
  test::CFakePipeTransport m_pipes;
  CSimHidBus m_hid;
  test::CFakeDisplay m_display;
  test::CFakeMessageBoxes m_boxes;
  test::CFakeProcessLauncher m_processes;
  test::CFakeServiceControl m_services;
  test::CFakeWindowSystem m_windows;
  test::CFakeBeeper m_beeper;
  test::CFakeHotKeys m_hotKeys;
  CVersionResource m_version{{{"ProductVersion", "2.2.2.7"}}};
  CFakeNotifier m_notifier;
  AppServices m_system;
  test::CFakeAppViews m_views;
  std::unique_ptr<CAppShell> m_shell;
  std::unique_ptr<CCalibrationWnd> m_window;
};

// The first call fires every step while t < NOTICE_AFTER_MS - FIRST_ADD_MS, so the clock stops one
// step short of the wait and nothing may be said. Another 60 s of ticks must then produce exactly
// one notice.
TEST_F(TrayReachTest, NoTrayIsToldOnceAfterTheWaitAndTheTextSaysHowToReachIt) {
  View().m_bTrayReady = false;
  TickFirstAdd(CNoTrayNotice::NOTICE_AFTER_MS - CCalibrationWnd::FIRST_ADD_MS);
  EXPECT_TRUE(m_notifier.m_said.empty()) << "told before the wait was over";
  TickFirstAdd(60000);
  ASSERT_EQ(m_notifier.m_said.size(), 1u);
  const std::string& said = m_notifier.m_said[0];
  // rfind with position 0 tests for a prefix: the app name, then the summary, then the body after
  // the second bar.
  EXPECT_EQ(said.rfind("Corvane|Corvane has no tray icon|", 0), 0u) << said;
  for (const char* way : {"tabrix /Properties", "tabrix /Calibrate", "tabrix /TestDisplay"})
    EXPECT_NE(said.find(way), std::string::npos) << way;
  // The notice reached a server, so the memory log must not mention "notification".
  EXPECT_EQ(m_shell->MemoryLog().Contents().find("notification"), std::string::npos);

  // The timer keeps trying: a tray that comes late still gets the icon.
  View().m_bTrayReady = true;
  // One more tick once the tray is ready adds the icon, and it must not bring a second notice.
  m_views.FireFirstAdd();
  EXPECT_TRUE(m_window->IconAdded());
  EXPECT_EQ(m_notifier.m_said.size(), 1u);
}

// The fake records every attempt, so a size of 1 after three waits means only one attempt was
// made. The first and last find of the UNHEARD_ID line must be at the same offset, which proves it
// was logged only once.
TEST_F(TrayReachTest, WithoutANotificationServiceTheMemoryLogSaysItOnce) {
  m_notifier.m_bServer = false;
  View().m_bTrayReady = false;
  TickFirstAdd(3 * CNoTrayNotice::NOTICE_AFTER_MS);
  EXPECT_EQ(m_notifier.m_said.size(), 1u);
  const std::string log = m_shell->MemoryLog().Contents();
  const std::string line = m_shell->Strings().Get(CNoTrayNotice::UNHEARD_ID);
  ASSERT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line), log.rfind(line)) << "said more than once";
}

// A single tick adds the icon at once, so nothing is said. After the tray is lost, two retries
// spaced RETRY_MS apart stay silent, and the third retry brings the notice.
TEST_F(TrayReachTest, ATrayInTimeSaysNothingButATrayLostForTheWaitDoes) {
  TickFirstAdd(CCalibrationWnd::FIRST_ADD_MS);
  ASSERT_TRUE(m_window->IconAdded());
  // The tray host goes away: icon updates fail and retry every 5 s.
  View().m_bTrayReady = false;
  for (int i = 0; i < 2; ++i) {
    m_window->OnTimer(CCalibrationWnd::TIMER_RETRY);
    m_clock.Advance(CCalibrationWnd::RETRY_MS);
  }
  EXPECT_TRUE(m_notifier.m_said.empty());
  m_window->OnTimer(CCalibrationWnd::TIMER_RETRY);
  EXPECT_EQ(m_notifier.m_said.size(), 1u);
}

// For each case, OnScreenRequest must return m_bPosted and post exactly one message when it does,
// none otherwise. Only the three screen commands may post. Properties needs the driver on,
// calibration is refused while busy, and the test display is refused during calibration but
// allowed with the driver off.
TEST_F(TrayReachTest, AnotherStartOpensOnlyTheScreensTheMenuWouldOfferNow) {
  TickFirstAdd(CCalibrationWnd::FIRST_ADD_MS);
  struct Case {
    const char* m_pszWhat;
    uint32_t m_uCommand;
    bool m_bDriverOn, m_bBusy, m_bCalibrating;
    bool m_bPosted;
  };
  const Case cases[] = {
      {"properties", CTrayMenu::ID_PROPERTIES, true, false, false, true},
      {"calibration", CTrayMenu::ID_CALIBRATION, true, false, false, true},
      {"test display", CTrayMenu::ID_TEST_DISPLAY, true, false, false, true},
      {"test display with the driver off", CTrayMenu::ID_TEST_DISPLAY, false, false, false, true},
      {"properties with the driver off", CTrayMenu::ID_PROPERTIES, false, false, false, false},
      {"calibration while a dialog runs", CTrayMenu::ID_CALIBRATION, true, true, false, false},
      {"exit is no screen", CTrayMenu::ID_EXIT, true, false, false, false},
      {"driver switch is no screen", CTrayMenu::ID_DRIVER_OFF, true, false, false, false},
      {"rotation is no screen", CTrayMenu::ID_ROTATE_0 + 1, true, false, false, false},
      {"no command", 0, true, false, false, false},
      {"test display over the crosses", CTrayMenu::ID_TEST_DISPLAY, true, false, true, false},
  };
  for (const Case& c : cases) {
    // All three states are set on every pass, so no case inherits another case's state.
    m_window->SwitchDriver(c.m_bDriverOn);
    m_window->SetBusy(c.m_bBusy);
    m_window->SetCalibrating(c.m_bCalibrating);
    // Cleared per case so the size check counts only this request.
    View().m_posted.clear();
    EXPECT_EQ(m_window->OnScreenRequest(c.m_uCommand), c.m_bPosted) << c.m_pszWhat;
    EXPECT_EQ(View().m_posted.size(), c.m_bPosted ? 1u : 0u) << c.m_pszWhat;
  }
  // These calls restore a state in which properties would post, so the final false can come only
  // from the closed window.
  m_window->SetBusy(false);
  m_window->SetCalibrating(false);
  m_window->SwitchDriver(true);
  m_window->OnClose();
  EXPECT_FALSE(m_window->OnScreenRequest(CTrayMenu::ID_PROPERTIES)) << "after the window closed";
}

}  // namespace
}  // namespace kv
