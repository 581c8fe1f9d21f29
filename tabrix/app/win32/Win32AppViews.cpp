#include "tabrix/app/win32/Win32AppViews.h"

#include "tabrix/app/win32/Win32AboutBox.h"
#include "tabrix/app/win32/Win32Banner.h"
#include "tabrix/app/win32/Win32MainWindow.h"
#include "tabrix/calibration/CalibAutoSetDlg.h"
#include "tabrix/firmware/AskReleasePasswordDlg.h"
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

void CWin32AppViews::DestroyWindows() { m_pMainWindow.reset(); }

bool CWin32AppViews::CreateMainWindow(CCalibrationWnd& window) {
  m_pWindow = &window;
  m_pMainWindow = std::make_unique<CWin32MainWindow>(window, m_shell.Names(), m_pHotKeys, m_pDisplay);
  if (!m_pMainWindow->Handle()) {
    m_pMainWindow.reset();
    return false;
  }
  window.OnCreate(*m_pMainWindow);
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
  BannerLook look;
  look.m_sText = CCalibAutoSetDlg::Text(m_shell.Strings(), preset);
  look.m_uBackground = BANNER_NAVY;
  look.m_uTextColour = BANNER_WHITE;
  look.m_uDurationMs = CCalibAutoSetDlg::DURATION_MS;
  CWin32Banner label(look, true, false);
  label.Run();
}

// Not shown here: the windows of other areas (the screen-saver question of the firmware
// area, the property sheet and test display of the settings screens, the calibration
// selection). Until their Win32 views are wired in, each behaves as with nobody at the
// screen: the question takes its default answer, the sheet counts as cancelled, the
// selection as cancelled, and the test display does not open.

int CWin32AppViews::AskReleasePassword(bool* dontShowAgain) {
  CAskReleasePasswordDlg logic(m_shell.Strings(), m_shell.Title());
  *dontShowAgain = logic.DontShowAgain();
  return logic.Result();
}

bool CWin32AppViews::ShowProperties() { return false; }

void CWin32AppViews::ShowTestDisplay() {}

void CWin32AppViews::EnableServiceModeButton(bool) {}

bool CWin32AppViews::RunCalibrationSelection(SelectionResult*) { return false; }

}  // namespace kv
