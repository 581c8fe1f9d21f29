/*
 * Wraps the keep-or-revert dialog and turns its buttons, close box and timer into calls on the
 * CKeepOrRevert logic. The constructor makes it modeless with no owner. WM_INITDIALOG stores the
 * object pointer, fills the captions and gives the countdown text a larger font. Show fits the
 * text, centres the box top-most and starts a 200 ms tick, and each tick calls OnTick. Close stops
 * the tick and hides the box without destroying it, so it can show again.
 */
#include "tabrix/calibration/win32/Win32KeepOrRevertBox.h"

#include "platform/win32/ResourceModule.h"
#include "platform/win32/Utf8Text.h"
#include "tabrix/calibration/win32/CalibrationResourceIds.h"
#include "tabrix/calibration/win32/Win32DialogText.h"

namespace kv {

CWin32KeepOrRevertBox::CWin32KeepOrRevertBox(CKeepOrRevert& logic, const std::string& title,
                                             const std::string& keep, const std::string& revert)
    : m_logic(logic), m_sTitle(title), m_sKeep(keep), m_sRevert(revert) {
  LPCSTR name = MAKEINTRESOURCEA(IDD_KEEP_OR_REVERT);
  m_hWnd = CreateDialogParamA(CResourceModule::For(RT_DIALOG, name), name, nullptr, &Procedure,
                              reinterpret_cast<LPARAM>(this));
}

CWin32KeepOrRevertBox::~CWin32KeepOrRevertBox() {
  if (m_hWnd) {
    // The tick is stopped and the pointer cleared before the window goes, so no WM_TIMER or
    // WM_CLOSE reaches the logic during destruction.
    KillTimer(m_hWnd, TICK_TIMER);
    SetWindowLongPtrA(m_hWnd, DWLP_USER, 0);
    DestroyWindow(m_hWnd);
  }
  // Deleted only after the window that used it is destroyed.
  if (m_hLarge) DeleteObject(m_hLarge);
}

INT_PTR CALLBACK CWin32KeepOrRevertBox::Procedure(HWND dialog, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<CWin32KeepOrRevertBox*>(lParam);
    self->m_hWnd = dialog;
    SetWindowTextUtf8(dialog, self->m_sTitle);
    CWin32DialogText::Set(dialog, IDOK, self->m_sKeep);
    CWin32DialogText::Set(dialog, IDCANCEL, self->m_sRevert);
    // The countdown reads a third larger than the buttons, as it is the question.
    LOGFONTA font{};
    auto base = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    if (base && GetObjectA(base, sizeof font, &font)) {
      // Integer division truncates: an lfHeight of -12 gives -156 / 10 = -15.
      font.lfHeight = font.lfHeight * 13 / 10;
      self->m_hLarge = CreateFontIndirectA(&font);
      if (self->m_hLarge)
        SendDlgItemMessageA(dialog, IDC_KEEP_TEXT, WM_SETFONT, reinterpret_cast<WPARAM>(self->m_hLarge), FALSE);
    }
    // TRUE lets the dialog manager place the initial focus.
    return TRUE;
  }
  auto* self = reinterpret_cast<CWin32KeepOrRevertBox*>(GetWindowLongPtrA(dialog, DWLP_USER));
  return self ? self->OnMessage(message, wParam) : FALSE;
}

INT_PTR CWin32KeepOrRevertBox::OnMessage(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_TIMER:
      // Other timer ids are ignored but still reported handled.
      if (wParam == TICK_TIMER) m_logic.OnTick();
      return TRUE;
    case WM_COMMAND:
      // Enter presses the default button (Keep), Esc arrives as Cancel (Revert).
      if (LOWORD(wParam) == IDOK) m_logic.Keep();
      if (LOWORD(wParam) == IDCANCEL) m_logic.Revert();
      return TRUE;
    case WM_CLOSE:
      // Closed unanswered (the close box, the program ending): not kept. Never refused, or
      // the program could not end while the box is up.
      m_logic.Revert();
      return TRUE;
    default:
      return FALSE;
  }
}

void CWin32KeepOrRevertBox::FitText(const std::string& text) {
  HWND label = GetDlgItem(m_hWnd, IDC_KEEP_TEXT);
  if (!label) return;
  const RECT r = CWin32DialogText::ControlRect(m_hWnd, IDC_KEEP_TEXT);
  const SIZE needed = CWin32DialogText::Measure(label, text, r.right - r.left);
  const int extra = needed.cy - (r.bottom - r.top);
  // The label only grows here; a shorter text leaves the box at its last size.
  if (extra <= 0) return;
  SetWindowPos(label, nullptr, 0, 0, r.right - r.left, needed.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CWin32DialogText::MoveControl(m_hWnd, IDOK, 0, extra);
  CWin32DialogText::MoveControl(m_hWnd, IDCANCEL, 0, extra);
  CWin32DialogText::GrowDialog(m_hWnd, 0, extra);
}

void CWin32KeepOrRevertBox::Show(const std::string& text) {
  if (!m_hWnd) return;
  SetText(text);
  // Centred on the primary screen, over the calibration surface it follows.
  RECT r;
  GetWindowRect(m_hWnd, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // A box 400 pixels wide on a screen 1920 pixels wide lands at x = 760.
  SetWindowPos(m_hWnd, HWND_TOPMOST, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  SetForegroundWindow(m_hWnd);
  SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(m_hWnd, IDOK)), TRUE);
  // Set after the box shows. A second Show replaces the running timer of the same id rather than
  // adding a second one.
  SetTimer(m_hWnd, TICK_TIMER, TICK_MS, nullptr);
}

void CWin32KeepOrRevertBox::SetText(const std::string& text) {
  if (!m_hWnd) return;
  CWin32DialogText::Set(m_hWnd, IDC_KEEP_TEXT, text);
  FitText(text);
}

void CWin32KeepOrRevertBox::Close() {
  if (!m_hWnd) return;
  KillTimer(m_hWnd, TICK_TIMER);
  // The window stays, with its larger font, for the next Show.
  ShowWindow(m_hWnd, SW_HIDE);
}

}  // namespace kv
