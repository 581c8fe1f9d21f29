#pragma once
// The tray program's logic on fakes (registry, driver pipe, desktop) with the Win32
// calibration views in place of the recorders: the surface, the keep-or-revert box and
// the resolution notice are the real windows on the Wine display.
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "common/CommandCodes.h"
#include "common/TouchPointRecord.h"
#include "platform/win32/MessageWindow.h"
#include "tabrix/app/AppShell.h"
#include "tabrix/app/CalibrationWnd.h"
#include "tabrix/calibration/CalibrationSurface.h"
#include "tabrix/calibration/win32/Win32CalibrationScreen.h"
#include "tabrix/calibration/win32/Win32CalibrationViews.h"
#include "tabrix/calibration/win32/Win32ChangeDisplayView.h"
#include "tabrix/calibration/win32/Win32KeepOrRevertBox.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempPrefix.h"
#include "tests/tabrix/AppFakes.h"
#include "tests/tabrix/CalibrationFakes.h"
#include "tests/tabrix/FakePipeTransport.h"
#include "tests/tabrix/FakeRegistry.h"

namespace kv::test {

class CNoParameters final : public SystemParameters {
 public:
  uint32_t Get(SystemParameter, uint32_t* v) override {
    *v = 0;
    return 0;
  }
  uint32_t Set(SystemParameter, uint32_t, uint32_t) override { return 0; }
};

class CNoHidBus final : public HidBus {
 public:
  uint32_t EnumerateInterface(uint32_t, std::string*) override { return 259; }
  uint32_t Open(const std::string&, bool, std::unique_ptr<HidDevice>*) override { return 2; }
};

// The hidden main window's view: a tray that always docks, and the notice's real dialog.
class CRigMainView final : public MainWindowView {
 public:
  ChangeDisplayView* DisplayChangeView() override { return m_pNotice; }
  bool AddTrayIcon(uint32_t, const std::string&) override { return true; }
  bool ModifyTrayIcon(uint32_t, const std::string&) override { return true; }
  void DeleteTrayIcon() override {}
  void StartTimer(uint32_t, uint32_t) override {}
  void StopTimer(uint32_t) override {}
  void SetCommandWindowText(const std::string&) override {}
  uint32_t ShowMenu(const std::vector<TrayMenuItem>&) override { return 0; }
  void PostCommand(uint32_t id) override { m_posted.push_back(id); }
  void Quit() override {}
  ChangeDisplayView* m_pNotice = nullptr;
  std::vector<uint32_t> m_posted;
};

class CCalibrationViewRig {
 public:
  CCalibrationViewRig()
      : m_paths(m_prefix.Paths()),
        m_system{m_paths,    m_prefix.Dir(), m_clock,   m_registry, m_parameters,
                 m_pipes,    m_hid,          m_display, m_boxes,    m_processes,
                 m_services, m_windows,      m_beeper,  m_hotKeys,  m_version,
                 4242,       16,             0x0409} {
    // The logic's screen is the one the windows cover.
    m_display.m_uWidth = static_cast<uint32_t>(GetSystemMetrics(SM_CXSCREEN));
    m_display.m_uHeight = static_cast<uint32_t>(GetSystemMetrics(SM_CYSCREEN));
    m_shell = std::make_unique<CAppShell>(m_system);
    m_shell->m_bPanelConnected = true;
    m_shell->m_bDriverEnabled = true;
    m_window = std::make_unique<CCalibrationWnd>(*m_shell, m_views);
    // As the main window makes them: before the logic's set-up, which asks for the notice.
    m_calibration = std::make_unique<CWin32CalibrationViews>(*m_window, nullptr);
    m_notice = &m_calibration->Notice();
    m_screen = &m_calibration->Screen();
    m_keep = &m_calibration->KeepBox();
    m_main.m_pNotice = m_calibration->DisplayChangeView();
    m_views.m_pWindow = m_window.get();
    m_window->OnCreate(m_main);
    m_window->OnTimer(CCalibrationWnd::TIMER_FIRST_ADD);
  }
  ~CCalibrationViewRig() {
    m_window->OnClose();
    m_calibration.reset();
  }

  static constexpr WPARAM KEEP_TICK = CWin32KeepOrRevertBox::TICK_TIMER;

  // The driver's next raw point is the one under screen point (x, y).
  void DriverPointAt(int32_t x, int32_t y) {
    TouchPointRecord point;
    point.m_iX = static_cast<int32_t>((int64_t{x} * 65535 + m_display.m_uWidth - 1) / m_display.m_uWidth);
    point.m_iY = static_cast<int32_t>((int64_t{y} * 65535 + m_display.m_uHeight - 1) / m_display.m_uHeight);
    const auto bytes = point.Encode();
    m_pipes.m_replies[COMMAND_TAKE_TOUCH_POINT].assign(bytes.begin(), bytes.end());
  }
  size_t Sent(uint32_t command) const {
    size_t n = 0;
    for (uint32_t c : m_pipes.Commands()) n += c == command;
    return n;
  }
  // Pumps this thread's messages (the windows' timers and paints) until done holds.
  static bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    return CMessageWindow::PumpUntil(done, timeoutMs);
  }

  // With KV_LOOK_MS set, what shows stays up that long for a person to take a screenshot.
  static void HoldForLook() {
    const char* ms = getenv("KV_LOOK_MS");
    if (!ms) return;
    const int hold = atoi(ms);
    const DWORD until = GetTickCount() + static_cast<DWORD>(hold);
    PumpUntil([until] { return GetTickCount() >= until; }, hold + 1000);
  }

  CTempPrefix m_prefix;
  CPaths m_paths;
  CFakeClock m_clock;
  CFakeRegistry m_registry;
  CNoParameters m_parameters;
  CFakePipeTransport m_pipes;
  CNoHidBus m_hid;
  CFakeDisplay m_display;
  CFakeMessageBoxes m_boxes;
  CFakeProcessLauncher m_processes;
  CFakeServiceControl m_services;
  CFakeWindowSystem m_windows;
  CFakeBeeper m_beeper;
  CFakeHotKeys m_hotKeys;
  CVersionResource m_version{{{"ProductVersion", "2.2.2.7"}}};
  AppServices m_system;
  CFakeAppViews m_views;
  CRigMainView m_main;
  std::unique_ptr<CAppShell> m_shell;
  std::unique_ptr<CCalibrationWnd> m_window;
  std::unique_ptr<CWin32CalibrationViews> m_calibration;
  CWin32ChangeDisplayView* m_notice = nullptr;
  CWin32CalibrationScreen* m_screen = nullptr;
  CWin32KeepOrRevertBox* m_keep = nullptr;
};

}  // namespace kv::test
