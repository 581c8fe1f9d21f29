/*
 * Fills the screen-saver question dialog with texts from its logic object and turns a Yes, No or
 * Cancel command into the logic's answer, which becomes the dialog's end code.
 */
#include "tabrix/firmware/win32/Win32AskReleasePasswordView.h"

#include "tabrix/firmware/win32/FirmwareResourceIds.h"
#include "tabrix/ui/win32/Win32Text.h"

namespace kv {

void CWin32AskReleasePasswordView::OnInit() {
  using D = CAskReleasePasswordDlg;
  win32text::Set(m_hWnd, m_logic.Caption());
  win32text::Set(Item(IDC_ASK_FIRST), m_logic.Text(D::FIRST_LINE_ID));
  win32text::Set(Item(IDC_ASK_SECOND), m_logic.Text(D::SECOND_LINE_ID));
  win32text::Set(Item(IDC_ASK_CHECK), m_logic.Text(D::CHECK_BOX_ID));
  win32text::Set(Item(IDYES), m_logic.Text(D::YES_ID));
  win32text::Set(Item(IDNO), m_logic.Text(D::NO_ID));
  SendMessageW(Item(IDC_ASK_ICON), STM_SETICON,
               reinterpret_cast<WPARAM>(LoadIconW(nullptr, MAKEINTRESOURCEW(32514))), 0);  // IDI_QUESTION
}

bool CWin32AskReleasePasswordView::OnMessage(UINT message, WPARAM wParam, LPARAM, INT_PTR* result) {
  // Only WM_COMMAND is claimed; any other message returns false so the base dialog handles it.
  if (message != WM_COMMAND) return false;
  const int id = LOWORD(wParam);
  // IDCANCEL (closing the window) counts as not-Yes, so it answers No with the check box as it
  // stands.
  if (id == IDYES || id == IDNO || id == IDCANCEL) {
    // The check box is read first; then the dialog ends with the answer.
    const bool ticked = IsDlgButtonChecked(m_hWnd, IDC_ASK_CHECK) == BST_CHECKED;
    End(m_logic.Press(id == IDYES, ticked));
  }
  *result = TRUE;
  // Every command is marked handled, including ones that end nothing.
  return true;
}

}  // namespace kv
