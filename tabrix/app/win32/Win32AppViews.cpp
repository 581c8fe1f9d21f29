#include "tabrix/app/win32/Win32AppViews.h"

#include "tabrix/app/win32/Win32AboutBox.h"
#include "tabrix/app/win32/Win32Banner.h"
#include "tabrix/app/win32/Win32MainWindow.h"
#include "tabrix/calibration/win32/Win32CalibAutoSetView.h"
#include "tabrix/calibration/win32/Win32CalibrationViews.h"
#include "tabrix/firmware/AskReleasePasswordDlg.h"
#include "tabrix/firmware/win32/Win32AskReleasePasswordView.h"
#include "tabrix/ui/MainWindowScreenHost.h"
#include "tabrix/ui/win32/Win32SettingsScreens.h"
#include "tabrix/ui/AboutDlg.h"
#include "tabrix/ui/GuideMessageDlg.h"
#include "tabrix/ui/StartGuideDlg.h"

namespace kv {

namespace {
constexpr uint32_t OK_TEXT_ID = 61002;
}

CWin32AppViews::CWin32AppViews(CAppShell& shell, CWin32HotKeys* hotKeys, CWin32Display* display)
    : m_shell(shell), m_pHotKeys(hotKeys), m_pDisplay(display) {}

CWin32AppViews::~CWin32AppViews() { DestroyWindows(); }

void CWin32AppViews::DestroyWindows() {
  // The screens first: the test display's logic reaches the main window through its host.
  m_pScreens.reset();
  m_pScreenHost.reset();
  m_pMainWindow.reset();
}

bool CWin32AppViews::PreTranslateMessage(MSG* msg) {
  if (m_pScreens && m_pScreens->PreTranslateMessage(msg)) return true;
  return m_pMainWindow && m_pMainWindow->Calibration().TranslateDialogKeys(msg);
}

bool CWin32AppViews::CreateMainWindow(CCalibrationWnd& window) {
  m_pWindow = &window;
  m_pMainWindow = std::make_unique<CWin32MainWindow>(window, m_shell.Names(), m_pHotKeys, m_pDisplay);
  if (!m_pMainWindow->Handle()) {
    m_pMainWindow.reset();
    return false;
  }
  window.OnCreate(*m_pMainWindow);
  m_pScreenHost = std::make_unique<CMainWindowScreenHost>(m_shell, window);
  m_pScreens = std::make_unique<CWin32SettingsScreens>(m_shell, *m_pScreenHost, *this);
  return true;
}

void CWin32AppViews::ShowStartGuide(int mode) {
  if (m_pStartGuide) {
    CStartGuideDlg again(m_shell.Strings(), mode);
    again.EnterAgain();
    m_pStartGuide->Restyle(again.Look());
    return;
  }
  CStartGuideDlg logic(m_shell.Strings(), mode);
  // Neither modal nor in the way of the pointer: the tray menu answers while the banner
  // tells what the panel does (the logic greys what must wait meanwhile).
  CWin32Banner banner(logic.Look(), false, true);
  m_pStartGuide = &banner;
  banner.Run();
  m_pStartGuide = nullptr;
}

void CWin32AppViews::ShowGuideMessage(const std::string& text, bool error) {
  BannerLook look = CGuideMessageDlg::LookOf(text, error);
  if (look.m_bBeep) m_shell.Services().m_beeper.Beep(MBF_ICON_EXCLAMATION);
  CWin32Banner banner(look, false, false);
  banner.Run();
}

void CWin32AppViews::ShowAbout() {
  CAboutDlg logic(m_shell.Strings(), m_shell.Services().m_version);
  CWin32AboutBox box(logic, m_shell.Strings().Get(OK_TEXT_ID));
  box.Run(m_pMainWindow ? m_pMainWindow->Handle() : nullptr);
}

void CWin32AppViews::ShowAutoSet(int preset) {
  CWin32CalibAutoSetView label(m_shell.Strings(), preset);
  label.Run(nullptr);
}

int CWin32AppViews::AskReleasePassword(bool* dontShowAgain) {
  CAskReleasePasswordDlg logic(m_shell.Strings(), m_shell.Title());
  // Without its template the question keeps its default answer, as with nobody at the screen.
  CWin32AskReleasePasswordView view(logic);
  view.RunModal(m_pMainWindow ? m_pMainWindow->Handle() : nullptr);
  *dontShowAgain = logic.DontShowAgain();
  return logic.Result();
}

bool CWin32AppViews::ShowProperties() {
  return m_pScreens && m_pScreens->ShowProperties(m_pMainWindow ? m_pMainWindow->Handle() : nullptr);
}

void CWin32AppViews::ShowTestDisplay() {
  if (m_pScreens) m_pScreens->ShowTestDisplay();
}

void CWin32AppViews::EnableServiceModeButton(bool enabled) {
  if (m_pScreens) m_pScreens->EnableServiceModeButton(enabled);
}

bool CWin32AppViews::RunCalibrationSelection(SelectionResult* result) {
  return m_pMainWindow && m_pMainWindow->Calibration().RunSelection(result, nullptr);
}

}  // namespace kv
