/*
 * Builds the Win32 windows for the calibration area and connects them to the logic. The
 * constructor makes the resolution notice, the full-screen surface and the keep-or-revert box, and
 * registers the last two as the logic's views. The destructor unregisters them before the unique
 * pointers destroy the windows. The selection dialog and its two sub-dialogs are not kept:
 * RunSelection builds their logic and views on the stack each time and runs them modally.
 * TranslateDialogKeys lets the two modeless boxes take their keyboard keys from the program's
 * message loop.
 */
#include "tabrix/calibration/win32/Win32CalibrationViews.h"

#include "tabrix/app/AppShell.h"
#include "tabrix/app/CalibrationWnd.h"
#include "tabrix/app/HotKeyDispatcher.h"
#include "tabrix/calibration/CalibSelHotkeySetDlg.h"
#include "tabrix/calibration/CalibSelectDlg.h"
#include "tabrix/calibration/CalibrationSurface.h"
#include "tabrix/calibration/PreviousCalibrations.h"
#include "tabrix/calibration/win32/Win32CalibSelHotkeySetView.h"
#include "tabrix/calibration/win32/Win32CalibSelectView.h"
#include "tabrix/calibration/win32/Win32CalibrationScreen.h"
#include "tabrix/calibration/win32/Win32ChangeDisplayView.h"
#include "tabrix/calibration/win32/Win32KeepOrRevertBox.h"
#include "tabrix/calibration/win32/Win32PreviousCalibrationsView.h"

namespace kv {

namespace {
constexpr uint32_t CANCEL_TEXT_ID = 61311;
}

CWin32CalibrationViews::CWin32CalibrationViews(CCalibrationWnd& window, HWND mainWindow)
    : m_window(window), m_shell(window.Shell()) {
  // The notice gets a getter rather than the logic itself, since the logic's notice may not exist
  // yet. The lambda holds the window by reference and asks it again each time it is called.
  m_pNotice = std::make_unique<CWin32ChangeDisplayView>(
      m_shell.Title(), m_shell.Strings(), [&window] { return window.DisplayNotice(); }, mainWindow);
  CCalibrationSurface& surface = window.Surface();
  m_pScreen = std::make_unique<CWin32CalibrationScreen>(
      surface, m_shell.Text(CCalibrationSurface::FONT_NAME_ID), m_shell.Names().m_sMainName);
  surface.SetView(m_pScreen.get());
  CKeepOrRevert& keep = surface.KeepOrRevert();
  m_pKeep = std::make_unique<CWin32KeepOrRevertBox>(keep, m_shell.Text(CKeepOrRevert::TITLE_ID),
                                                    m_shell.Text(CKeepOrRevert::KEEP_ID),
                                                    m_shell.Text(CKeepOrRevert::REVERT_ID));
  keep.SetView(m_pKeep.get());
}

CWin32CalibrationViews::~CWin32CalibrationViews() {
  // The logic outlives its windows: it must not call into them once they are gone.
  m_window.Surface().KeepOrRevert().SetView(nullptr);
  m_window.Surface().SetView(nullptr);
}

ChangeDisplayView* CWin32CalibrationViews::DisplayChangeView() { return m_pNotice.get(); }

bool CWin32CalibrationViews::RunSelection(SelectionResult* result, HWND owner) {
  CCalibSelectDlg logic(m_shell);
  CHotKeyDispatcher& keys = m_window.Keys();
  auto openHotKey = [this, &keys](int hotKey, HWND parent) {
    CCalibSelHotkeySetDlg keyLogic(m_shell, keys, hotKey);
    CWin32CalibSelHotkeySetView keyView(keyLogic, m_shell.Strings());
    return keyView.Run(parent) == IDOK;
  };
  CKeepOrRevert& keep = m_window.Surface().KeepOrRevert();
  auto openPrevious = [this, &keep](HWND parent) {
    CPreviousCalibrations previous(m_shell, keep);
    CWin32PreviousCalibrationsView view(previous, m_shell.Strings(), m_shell.Text(CANCEL_TEXT_ID));
    view.Run(parent);
  };
  CWin32CalibSelectView view(logic, m_shell.Strings(), openHotKey, openPrevious);
  // Any other ending, including -1 when the dialog could not be made, leaves *result untouched.
  if (view.Run(owner) != IDOK) return false;
  *result = view.Result();
  return true;
}

bool CWin32CalibrationViews::TranslateDialogKeys(MSG* message) {
  for (HWND box : {m_pKeep->Handle(), m_pNotice->Handle()}) {
    // Hidden boxes are skipped, so a box that does not show never takes the keys.
    if (box && IsWindowVisible(box) && IsDialogMessageA(box, message)) return true;
  }
  return false;
}

}  // namespace kv
