/*
 * Wraps the resolution notice dialog and forwards its messages to the notice logic. The
 * constructor makes it modeless and owned by the parent. WM_INITDIALOG, which arrives inside
 * CreateDialogParamA, stores the object pointer and fills the captions; after that every message
 * goes to OnMessage through that pointer. Timers, Yes, No and the close box all go to the
 * CChangeDisplayDlg that the getter returns, and each is dropped while the getter gives null.
 * SetText resizes the box vertically to the question and keeps the buttons under the text.
 */
#include "tabrix/calibration/win32/Win32ChangeDisplayView.h"

#include "platform/win32/ResourceModule.h"
#include "platform/win32/Utf8Text.h"
#include "resources/StringTable.h"
#include "tabrix/calibration/ChangeDisplayDlg.h"
#include "tabrix/calibration/win32/CalibrationResourceIds.h"
#include "tabrix/calibration/win32/Win32DialogText.h"

namespace kv {

CWin32ChangeDisplayView::CWin32ChangeDisplayView(const std::string& caption,
                                                 const CStringTable& strings,
                                                 std::function<CChangeDisplayDlg*()> notice,
                                                 HWND parent)
    : m_sCaption(caption),
      m_sYes(strings.Get(YES_ID)),
      m_sNo(strings.Get(NO_ID)),
      m_notice(std::move(notice)) {
  LPCSTR name = MAKEINTRESOURCEA(IDD_CHANGE_DISPLAY);
  m_hWnd = CreateDialogParamA(CResourceModule::For(RT_DIALOG, name), name, parent, &Procedure,
                              reinterpret_cast<LPARAM>(this));
}

CWin32ChangeDisplayView::~CWin32ChangeDisplayView() {
  if (!m_hWnd) return;
  // WM_DESTROY would stop the timers; the logic must not hear from them after this.
  SetWindowLongPtrA(m_hWnd, DWLP_USER, 0);
  DestroyWindow(m_hWnd);
}

INT_PTR CALLBACK CWin32ChangeDisplayView::Procedure(HWND dialog, UINT message, WPARAM wParam,
                                                    LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Stored before Init, so messages sent while Init sets texts and sizes already find the
    // object. Messages that come before WM_INITDIALOG find zero and get FALSE.
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    reinterpret_cast<CWin32ChangeDisplayView*>(lParam)->Init(dialog);
    return FALSE;  // the focus is placed when the question shows
  }
  auto* self = reinterpret_cast<CWin32ChangeDisplayView*>(GetWindowLongPtrA(dialog, DWLP_USER));
  return self ? self->OnMessage(message, wParam) : FALSE;
}

void CWin32ChangeDisplayView::Init(HWND dialog) {
  m_hWnd = dialog;
  SetWindowTextUtf8(dialog, m_sCaption);
  CWin32DialogText::Set(dialog, IDOK, m_sYes);
  CWin32DialogText::Set(dialog, IDCANCEL, m_sNo);
  // Sixteen spare pixels per button, so a longer Yes or No text widens its button instead of being
  // cut off.
  CWin32DialogText::FitWidth(dialog, IDOK, 16);
  CWin32DialogText::FitWidth(dialog, IDCANCEL, 16);
  SendDlgItemMessageA(dialog, IDC_NOTICE_ICON, STM_SETICON,
                      reinterpret_cast<WPARAM>(LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_QUESTION))), 0);
  // Taken once, before any question resizes the label, so FitText always measures against the
  // resource's own size.
  m_textRect = CWin32DialogText::ControlRect(dialog, IDC_NOTICE_TEXT);
}

INT_PTR CWin32ChangeDisplayView::OnMessage(UINT message, WPARAM wParam) {
  // Fetched again for every message; while it is null, timers and buttons do nothing but are still
  // reported handled.
  CChangeDisplayDlg* notice = m_notice ? m_notice() : nullptr;
  switch (message) {
    case WM_TIMER:
      if (notice) notice->OnTimer(static_cast<uint32_t>(wParam));
      return TRUE;
    case WM_COMMAND:
      // The logic hides the dialog itself; the dialog is never ended behind its back.
      if (LOWORD(wParam) == IDOK && notice) notice->OnYes();
      if (LOWORD(wParam) == IDCANCEL && notice) notice->OnNo();
      return TRUE;
    case WM_CLOSE:
      if (notice) notice->OnNo();
      return TRUE;
    default:
      return FALSE;
  }
}

// The height grows with the question, never below the resource's; a shorter question
// shrinks a grown box back.
void CWin32ChangeDisplayView::FitText(const std::string& text) {
  HWND label = GetDlgItem(m_hWnd, IDC_NOTICE_TEXT);
  if (!label) return;
  const int width = m_textRect.right - m_textRect.left;
  const int height = m_textRect.bottom - m_textRect.top;
  const SIZE needed = CWin32DialogText::Measure(label, text, width);
  // With a 40-pixel label, a question needing 64 gives grow 24, and from m_iGrownBy 0, delta 24. A
  // later question needing 30 gives grow 0 and delta -24, which moves the buttons back up and
  // shrinks the dialog.
  const int grow = needed.cy > height ? needed.cy - height : 0;
  const int delta = grow - m_iGrownBy;
  if (delta == 0) return;
  SetWindowPos(label, nullptr, 0, 0, width, height + grow, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CWin32DialogText::MoveControl(m_hWnd, IDOK, 0, delta);
  CWin32DialogText::MoveControl(m_hWnd, IDCANCEL, 0, delta);
  CWin32DialogText::GrowDialog(m_hWnd, 0, delta);
  m_iGrownBy = grow;
}

void CWin32ChangeDisplayView::SetText(const std::string& text) {
  if (!m_hWnd) return;
  CWin32DialogText::Set(m_hWnd, IDC_NOTICE_TEXT, text);
  FitText(text);
  // A hidden box is not brought forward; the text waits for Show.
  if (IsWindowVisible(m_hWnd)) SetForegroundWindow(m_hWnd);
}

void CWin32ChangeDisplayView::Show() {
  if (!m_hWnd) return;
  SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  SetForegroundWindow(m_hWnd);
  // WM_NEXTDLGCTL with TRUE in lParam focuses the Yes button, so Enter answers Yes.
  SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(m_hWnd, IDOK)), TRUE);
}

void CWin32ChangeDisplayView::Hide() {
  if (m_hWnd) ShowWindow(m_hWnd, SW_HIDE);
}

void CWin32ChangeDisplayView::StartTimer(uint32_t id, uint32_t ms) {
  // Ticks come back through the procedure as WM_TIMER with this id. Setting an id that is already
  // running restarts it with the new period.
  if (m_hWnd) SetTimer(m_hWnd, id, ms, nullptr);
}

void CWin32ChangeDisplayView::StopTimer(uint32_t id) {
  if (m_hWnd) KillTimer(m_hWnd, id);
}

}  // namespace kv
