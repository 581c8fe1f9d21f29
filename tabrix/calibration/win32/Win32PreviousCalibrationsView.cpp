/*
 * The dialog of kept calibrations, built on CWin32ModalDialog. OnInit asks the logic to Open,
 * lists each item's label, and switches between the list and the empty notice. Restore passes the
 * selected row to the logic as an item index and ends with IDOK only when the logic accepts it.
 */
#include "tabrix/calibration/win32/Win32PreviousCalibrationsView.h"

#include <algorithm>

#include "platform/win32/Utf8Text.h"
#include "tabrix/calibration/win32/CalibrationResourceIds.h"
#include "tabrix/calibration/win32/Win32DialogText.h"

namespace kv {

CWin32PreviousCalibrationsView::CWin32PreviousCalibrationsView(CPreviousCalibrations& logic,
                                                               const CStringTable& strings,
                                                               const std::string& cancelText)
    : CWin32ModalDialog(IDD_PREVIOUS_CALIBRATIONS), m_logic(logic), m_strings(strings), m_sCancel(cancelText) {}

void CWin32PreviousCalibrationsView::OnInit() {
  SetWindowTextUtf8(m_hWnd, m_strings.Get(CPreviousCalibrations::TITLE_ID));
  CWin32DialogText::Set(m_hWnd, IDC_RESTORE, m_strings, CPreviousCalibrations::RESTORE_ID);
  CWin32DialogText::Set(m_hWnd, IDCANCEL, m_sCancel);
  CWin32DialogText::Set(m_hWnd, IDC_PREVIOUS_EMPTY, m_strings, CPreviousCalibrations::EMPTY_ID);
  // Open must run before Items is read; the list and the checks below depend on its result.
  m_logic.Open();
  const bool empty = m_logic.Items().empty();
  for (const CPreviousCalibrations::Item& item : m_logic.Items())
    SendDlgItemMessageW(m_hWnd, IDC_PREVIOUS_LIST, LB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(Widen(item.m_sLabel).c_str()));
  ShowWindow(GetDlgItem(m_hWnd, IDC_PREVIOUS_LIST), empty ? SW_HIDE : SW_SHOW);
  ShowWindow(GetDlgItem(m_hWnd, IDC_PREVIOUS_EMPTY), empty ? SW_SHOW : SW_HIDE);
  EnableWindow(GetDlgItem(m_hWnd, IDC_RESTORE), !empty);
  if (!empty) {
    // The first row is preselected, so Enter or Restore works without a click.
    SendDlgItemMessageA(m_hWnd, IDC_PREVIOUS_LIST, LB_SETCURSEL, 0, 0);
    FitList();
  }
}

// The longest label shows whole: the list and the dialog widen for it.
void CWin32PreviousCalibrationsView::FitList() {
  HWND list = GetDlgItem(m_hWnd, IDC_PREVIOUS_LIST);
  int widest = 0;
  for (const CPreviousCalibrations::Item& item : m_logic.Items())
    widest = std::max(widest, static_cast<int>(CWin32DialogText::Measure(list, item.m_sLabel).cx));
  const RECT r = CWin32DialogText::ControlRect(m_hWnd, IDC_PREVIOUS_LIST);
  // For example, a widest label of 250, a 17-pixel scroll bar and 12 spare pixels against a
  // 200-pixel list give extra 79. The list widens by 79, both buttons move 79 to the right and the
  // dialog grows by 79.
  const int extra = widest + GetSystemMetrics(SM_CXVSCROLL) + 12 - (r.right - r.left);
  if (extra <= 0) return;
  SetWindowPos(list, nullptr, 0, 0, r.right - r.left + extra, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CWin32DialogText::MoveControl(m_hWnd, IDC_RESTORE, extra, 0);
  CWin32DialogText::MoveControl(m_hWnd, IDCANCEL, extra, 0);
  CWin32DialogText::GrowDialog(m_hWnd, extra, 0);
}

void CWin32PreviousCalibrationsView::Restore() {
  const auto row = SendDlgItemMessageA(m_hWnd, IDC_PREVIOUS_LIST, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL returns -1 when nothing is selected. If the logic refuses the restore, the dialog
  // stays open.
  if (row >= 0 && m_logic.Restore(static_cast<size_t>(row))) End(IDOK);
}

bool CWin32PreviousCalibrationsView::OnCommand(int control, int code) {
  switch (control) {
    case IDC_RESTORE:
    case IDOK:  // Enter on the list
      if (!m_logic.Items().empty()) Restore();
      return true;
    case IDC_PREVIOUS_LIST:
      if (code == LBN_DBLCLK) Restore();
      // Other list notifications are reported unhandled.
      return code == LBN_DBLCLK;
    case IDCANCEL:
      End(IDCANCEL);
      return true;
    default:
      return false;
  }
}

}  // namespace kv
