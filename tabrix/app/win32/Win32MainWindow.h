#pragma once
// The view of the hidden main window on Windows: a never-shown top-level window of the
// program's own class and name (other pen programs find it with FindWindowA and post to
// it: WM_CLOSE from "/Quit", WM_COMMAND for a screen), the tray icon and its menu, the
// window timers, and the way in for what the system tells a window: hot keys, device
// arrival and removal, display changes, suspend, resume and session changes. Everything
// reaches the logic on the user-interface thread, from the message loop.
#include <memory>
#include <string>

#include "platform/DeviceWatch.h"
#include "platform/win32/MessageWindow.h"
#include "tabrix/app/CalibrationWnd.h"
#include "tabrix/app/CommandWindow.h"
#include "tabrix/app/MainWindowView.h"

namespace kv {

class CWin32CommandWindow;
class CWin32Display;
class CWin32HotKeys;
class CWin32RegionWindow;
class CWin32SessionWatch;
class CWin32TrayIcon;

class CWin32MainWindow final : public MainWindowView {
 public:
  // Messages the window posts itself, so that the logic runs from the message loop.
  enum : UINT {
    MSG_COMMAND = WM_APP + 1,
    MSG_HOT_KEYS = WM_APP + 2,
    MSG_DEVICES = WM_APP + 3,
    MSG_DRIVER_LOST = WM_APP + 4,
    MSG_CLOSE = WM_APP + 5,
  };

  // hotKeys and display: the program's backends, whose events come through windows; null
  // in a test that hands in fakes.
  CWin32MainWindow(CCalibrationWnd& logic, const WindowNames& names, CWin32HotKeys* hotKeys,
                   CWin32Display* display);
  ~CWin32MainWindow() override;
  CWin32MainWindow(const CWin32MainWindow&) = delete;
  CWin32MainWindow& operator=(const CWin32MainWindow&) = delete;

  bool AddTrayIcon(uint32_t iconId, const std::string& tip) override;
  bool ModifyTrayIcon(uint32_t iconId, const std::string& tip) override;
  void DeleteTrayIcon() override;
  void StartTimer(uint32_t id, uint32_t ms) override;
  void StopTimer(uint32_t id) override;
  void SetCommandWindowText(const std::string& text) override;
  uint32_t ShowMenu(const std::vector<TrayMenuItem>& items) override;
  void PostCommand(uint32_t id) override;
  void Quit() override;

  HWND Handle() const { return m_window.Handle(); }
  // The menu on screen while ShowMenu waits (tests and the benchmark look at it).
  HMENU OpenMenu() const { return m_hOpenMenu; }

 private:
  void HandleWindowMessages();
  void HandleOtherPrograms();
  void WatchDevices();
  void WatchSystem(CWin32HotKeys* hotKeys, CWin32Display* display);
  void Post(UINT message, WPARAM wParam = 0) const;
  // Runs `action` with the window logic, unless it has been destroyed.
  template <typename F>
  bool Live(F action) {
    if (!m_logic.Destroyed()) action();
    return true;
  }

  CCalibrationWnd& m_logic;
  CMessageWindow m_window;
  CCommandWindow m_command;
  std::unique_ptr<CWin32CommandWindow> m_pCommandView;
  std::unique_ptr<CWin32RegionWindow> m_pRegionView;
  std::unique_ptr<CWin32TrayIcon> m_pTray;
  std::unique_ptr<DeviceWatch> m_pDeviceWatch;
  std::unique_ptr<CWin32SessionWatch> m_pSession;
  CWin32HotKeys* m_pHotKeys = nullptr;
  CWin32Display* m_pDisplay = nullptr;
  uint32_t m_uScreenWidth = 0, m_uScreenHeight = 0;
  HMENU m_hOpenMenu = nullptr;
};

}  // namespace kv
