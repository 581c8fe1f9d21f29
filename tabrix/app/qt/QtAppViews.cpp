/*
 * Shows the tray program's dialogs with Qt. Most methods build a logic object from the shell's
 * strings, wrap it in a Qt view and run that view modally. When Interactive finds no desktop, the
 * view is skipped and the logic's own answer stands. CreateMainWindow must come first: until then
 * the property, test-display, service-button and calibration-selection calls do nothing or return
 * false. DestroyWindows drops the screens first, then their host, then the main window's view.
 */
#include "tabrix/app/qt/QtAppViews.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>

#include "tabrix/app/HotKeyDispatcher.h"
#include "tabrix/app/qt/MainWindow.h"
#include "tabrix/app/qt/TrayIconPainter.h"
#include "tabrix/calibration/CalibAutoSetDlg.h"
#include "tabrix/ui/AboutDlg.h"
#include "tabrix/ui/MainWindowScreenHost.h"
#include "tabrix/ui/qt/SettingsScreens.h"
#include "tabrix/firmware/AskReleasePasswordDlg.h"
#include "tabrix/ui/GuideMessageDlg.h"
#include "tabrix/ui/StartGuideDlg.h"
#include "tabrix/ui/qt/AboutView.h"
#include "tabrix/firmware/qt/AskReleasePasswordView.h"
#include "tabrix/ui/qt/BannerDialog.h"
#include "tabrix/calibration/qt/CalibSelHotkeySetView.h"
#include "tabrix/calibration/qt/CalibSelectView.h"

namespace kv {

namespace {
// String-table id of the OK button text in the version box.
constexpr uint32_t OK_TEXT_ID = 61002;
}

CQtAppViews::CQtAppViews(CAppShell& shell, CX11WindowSystem* windows)
    : m_shell(shell), m_pWindows(windows) {
  // Windows without an icon of their own, the message boxes among them, take the program's.
  QApplication::setWindowIcon(CTrayIconPainter::ProgramIcon());
}

CQtAppViews::~CQtAppViews() { DestroyWindows(); }

void CQtAppViews::DestroyWindows() {
  // The screens were built over the host, so they go before it, in the reverse of the order
  // CreateMainWindow made them.
  m_pScreens.reset();
  m_pScreenHost.reset();
  m_pMainWindow.reset();
}

// Qt's offscreen and minimal platforms draw nowhere; any other platform name counts as a desktop
// someone can answer.
bool CQtAppViews::Interactive() {
  const QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal";
}

int CQtAppViews::AskReleasePassword(bool* dontShowAgain) {
  CAskReleasePasswordDlg logic(m_shell.Strings(), m_shell.Title());
  // Without a desktop the dialog never runs, so the caller gets the logic's untouched result and
  // dont-show-again state.
  if (Interactive()) {
    CAskReleasePasswordView view(logic);
    view.setWindowIcon(CTrayIconPainter::ProgramIcon());
    view.exec();
  }
  *dontShowAgain = logic.DontShowAgain();
  return logic.Result();
}

bool CQtAppViews::CreateMainWindow(CCalibrationWnd& window) {
  m_pWindow = &window;
  // The host and the screens exist before the main window; m_pWindow is kept for the hot keys of
  // the calibration selection.
  m_pScreenHost = std::make_unique<CMainWindowScreenHost>(m_shell, window);
  m_pScreens = std::make_unique<CSettingsScreens>(m_shell, *m_pScreenHost, *this);
  m_pMainWindow = std::make_unique<CMainWindow>(window, m_shell.Names(), m_pWindows);
  window.OnCreate(*m_pMainWindow);
  return true;
}

void CQtAppViews::ShowStartGuide(int mode) {
  // A second call while a start guide is shown restyles that banner with the logic's look on
  // entering again, instead of opening another.
  if (m_pStartGuide) {
    CStartGuideDlg again(m_shell.Strings(), mode);
    again.EnterAgain();
    m_pStartGuide->Restyle(again.Look());
    return;
  }
  if (!Interactive()) return;
  CStartGuideDlg logic(m_shell.Strings(), mode);
  CBannerDialog banner(logic.Look());
  // Points at a stack object, so it is valid only until the loop below returns and is cleared
  // right after.
  m_pStartGuide = &banner;
  // Neither modal nor in the way of the pointer: the tray menu answers while the banner
  // tells what the panel does (the logic greys what must wait meanwhile).
  banner.setWindowFlag(Qt::WindowTransparentForInput);
  // A local loop instead of exec keeps the banner non-modal while this call still waits for it to
  // finish.
  QEventLoop loop;
  QObject::connect(&banner, &QDialog::finished, &loop, &QEventLoop::quit);
  banner.show();
  loop.exec();
  m_pStartGuide = nullptr;
}

void CQtAppViews::ShowGuideMessage(const std::string& text, bool error) {
  BannerLook look = CGuideMessageDlg::LookOf(text, error);
  // The beep sounds even unattended; only the banner is skipped.
  if (look.m_bBeep) m_shell.Services().m_beeper.Beep(MBF_ICON_EXCLAMATION);
  if (!Interactive()) return;
  CBannerDialog banner(look);
  banner.exec();
}

void CQtAppViews::ShowAbout() {
  if (!Interactive()) return;
  CAboutDlg logic(m_shell.Strings(), m_shell.Services().m_version);
  CAboutView view(logic, CTrayIconPainter::ProgramIcon(),
                  QString::fromStdString(m_shell.Strings().Get(OK_TEXT_ID)));
  view.exec();
}

}  // namespace kv

namespace kv {

bool CQtAppViews::ShowProperties() { return m_pScreens && m_pScreens->ShowProperties(); }

void CQtAppViews::ShowTestDisplay() {
  if (m_pScreens) m_pScreens->ShowTestDisplay();
}

void CQtAppViews::EnableServiceModeButton(bool enabled) {
  if (m_pScreens) m_pScreens->EnableServiceModeButton(enabled);
}

void CQtAppViews::ShowAutoSet(int preset) {
  if (!Interactive()) return;
  // A navy banner with white text holding the preset's text, given the logic's duration.
  BannerLook look;
  look.m_sText = CCalibAutoSetDlg::Text(m_shell.Strings(), preset);
  look.m_uBackground = BANNER_NAVY;
  look.m_uTextColour = BANNER_WHITE;
  look.m_uDurationMs = CCalibAutoSetDlg::DURATION_MS;
  CBannerDialog label(look, nullptr, true);
  label.exec();
}

bool CQtAppViews::RunCalibrationSelection(SelectionResult* result) {
  // Unattended, nobody can choose: the selection counts as cancelled.
  if (!Interactive() || !m_pWindow) return false;
  CCalibSelectDlg logic(m_shell);
  CHotKeyDispatcher& keys = m_pWindow->Keys();
  // The selection view calls this to change a hot key: a nested dialog parented to the caller's
  // widget, counted as set only when accepted.
  CCalibSelectView view(logic, m_shell.Strings(), [this, &keys](int hotKey, QWidget* parent) {
    CCalibSelHotkeySetDlg keyLogic(m_shell, keys, hotKey);
    CCalibSelHotkeySetView keyView(keyLogic, m_shell.Strings(), parent);
    return keyView.exec() == QDialog::Accepted;
  });
  view.setWindowIcon(CTrayIconPainter::ProgramIcon());
  // The result is written only on acceptance; a rejected view leaves the caller's value as it was.
  if (view.exec() != QDialog::Accepted) return false;
  *result = view.Result();
  return true;
}

}  // namespace kv
