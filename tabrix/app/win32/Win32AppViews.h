#pragma once
// The windows of the tray program on Windows: the hidden main window, the banners, the
// version box. The settings screens, the calibration selection and the screen-saver
// question are windows of their own areas; until they are wired in here they show nothing
// and take their default answer (see "Not shown here" in the .cpp), as an unattended
// run does.
#include <memory>

#include "tabrix/app/AppShell.h"
#include "tabrix/app/AppViews.h"

namespace kv {

class CWin32Banner;
class CWin32Display;
class CWin32HotKeys;
class CWin32MainWindow;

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

 private:
  CAppShell& m_shell;
  CWin32HotKeys* m_pHotKeys;
  CWin32Display* m_pDisplay;
  std::unique_ptr<CWin32MainWindow> m_pMainWindow;
  CWin32Banner* m_pStartGuide = nullptr;  // while one is shown
  CCalibrationWnd* m_pWindow = nullptr;
};

}  // namespace kv
