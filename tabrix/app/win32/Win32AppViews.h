#pragma once
// The windows of the tray program on Windows: the hidden main window, the banners, the
// version box, the screen-saver question, the settings screens and the calibration
// selection.
#include <windows.h>

#include <memory>

#include "tabrix/app/AppShell.h"
#include "tabrix/app/AppViews.h"

namespace kv {

class CWin32Banner;
class CWin32Display;
class CWin32HotKeys;
class CWin32MainWindow;
class CMainWindowScreenHost;
class CWin32SettingsScreens;

class CWin32AppViews final : public AppViews {
 public:
  // hotKeys and display: the backends whose events come through the main window; null in
  // tests with fakes.
  CWin32AppViews(CAppShell& shell, CWin32HotKeys* hotKeys, CWin32Display* display);
  ~CWin32AppViews() override;

  int AskReleasePassword(bool* dontShowAgain) override;
  bool CreateMainWindow(CCalibrationWnd& window) override;
  void ShowStartGuide(int mode) override;
  void ShowGuideMessage(const std::string& text, bool error) override;
  void ShowAbout() override;
  bool ShowProperties() override;
  void ShowTestDisplay() override;
  void EnableServiceModeButton(bool enabled) override;
  void ShowAutoSet(int preset) override;
  bool RunCalibrationSelection(SelectionResult* result) override;
  CWin32MainWindow* MainWindow() const { return m_pMainWindow.get(); }
  // The start guide on screen, or null.
  const CWin32Banner* StartGuide() const { return m_pStartGuide; }
  // Closes the main window's view while the window logic still exists.
  void DestroyWindows();
  // The message loop hands each message here first: true when a modeless screen (the
  // test display, the keep-or-revert box, the resolution notice) took it as its dialog
  // key, and it must not be dispatched again.
  bool PreTranslateMessage(MSG* msg);
  // Null until the main window exists.
  CWin32SettingsScreens* Screens() const { return m_pScreens.get(); }

 private:
  CAppShell& m_shell;
  CWin32HotKeys* m_pHotKeys;
  CWin32Display* m_pDisplay;
  std::unique_ptr<CWin32MainWindow> m_pMainWindow;
  std::unique_ptr<CMainWindowScreenHost> m_pScreenHost;
  std::unique_ptr<CWin32SettingsScreens> m_pScreens;
  CWin32Banner* m_pStartGuide = nullptr;  // while one is shown
  CCalibrationWnd* m_pWindow = nullptr;
};

}  // namespace kv
