#pragma once
// The settings screens as the tray menu opens them: the modal property sheet, the modeless
// test information display (created on first use, then shown again) and, from the display,
// the service-mode dialogs. The program's message loop hands every message to
// PreTranslateMessage first, so that the modeless display gets its dialog keys.
#include <windows.h>

#include <memory>

#include "tabrix/app/AppShell.h"
#include "tabrix/app/AppViews.h"
#include "tabrix/ui/ScreenHost.h"
#include "tabrix/ui/ShellPenSettingsSender.h"
#include "tabrix/ui/ShellStatusActions.h"
#include "tabrix/ui/win32/Win32PointerSource.h"

namespace kv {

class CHostAddressCache;
class CWin32StatusDispWindow;

class CWin32SettingsScreens {
 public:
  CWin32SettingsScreens(CAppShell& shell, ScreenHost& host, AppViews& views);
  ~CWin32SettingsScreens();
  CWin32SettingsScreens(const CWin32SettingsScreens&) = delete;
  CWin32SettingsScreens& operator=(const CWin32SettingsScreens&) = delete;

  // Modal, caption 57670; true when OK was pressed (the pages stored and sent by then).
  bool ShowProperties(HWND parent = nullptr);
  // Creates the display at the first call, shows it again (restored) at later ones.
  void ShowTestDisplay();
  // Every busy command of the main window turns the display's "Service Mode" off meanwhile.
  void EnableServiceModeButton(bool enable);
  // True when the message was the display's (the loop then neither translates nor
  // dispatches it).
  bool PreTranslateMessage(MSG* msg);
  // Null until the display was first opened.
  CWin32StatusDispWindow* TestDisplay() const { return m_pStatus.get(); }

 private:
  void RunServiceMode(bool firmwareManaged);

  CAppShell& m_shell;
  ScreenHost& m_host;
  AppViews& m_views;
  CShellPenSettingsSender m_sender;
  CShellStatusActions m_actions;
  CWin32PointerSource m_pointer;
  std::unique_ptr<CHostAddressCache> m_pAddresses;
  std::unique_ptr<CWin32StatusDispWindow> m_pStatus;
};

}  // namespace kv
