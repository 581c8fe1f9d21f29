#pragma once
// The calibration area's windows as the Win32 main window holds them: the surface, the
// keep-or-revert box and the resolution notice, made with the main window and attached to
// the logic; and the calibration selection with its hot key and kept-calibration dialogs,
// run when the logic asks. The program's message loop passes its messages through
// TranslateDialogKeys so that Enter, Esc and the Y/N letters reach the modeless boxes.
#include <windows.h>

#include <memory>

#include "tabrix/calibration/SelectionResult.h"

namespace kv {

class CAppShell;
class CCalibrationWnd;
class ChangeDisplayView;
class CWin32CalibrationScreen;
class CWin32ChangeDisplayView;
class CWin32KeepOrRevertBox;

class CWin32CalibrationViews {
 public:
  // mainWindow owns the notice. Made before the logic's OnCreate, which asks for the
  // notice's view, and destroyed after its OnClose, which stops the notice's timers.
  CWin32CalibrationViews(CCalibrationWnd& window, HWND mainWindow);
  ~CWin32CalibrationViews();
  CWin32CalibrationViews(const CWin32CalibrationViews&) = delete;
  CWin32CalibrationViews& operator=(const CWin32CalibrationViews&) = delete;

  ChangeDisplayView* DisplayChangeView();
  // The selection, modal over `owner`; true with the choice after OK.
  bool RunSelection(SelectionResult* result, HWND owner);
  // True when the message was a dialog key of a box that shows (it is then handled).
  bool TranslateDialogKeys(MSG* message);

  CWin32CalibrationScreen& Screen() { return *m_pScreen; }
  CWin32KeepOrRevertBox& KeepBox() { return *m_pKeep; }
  CWin32ChangeDisplayView& Notice() { return *m_pNotice; }

 private:
  CCalibrationWnd& m_window;
  CAppShell& m_shell;
  std::unique_ptr<CWin32ChangeDisplayView> m_pNotice;
  std::unique_ptr<CWin32CalibrationScreen> m_pScreen;
  std::unique_ptr<CWin32KeepOrRevertBox> m_pKeep;
};

}  // namespace kv
