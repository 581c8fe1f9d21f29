/*
 * Runs the hot key dialog. OnInit sets the title, prefix and button texts from the string table,
 * calls the logic's Open, then fills the drop-down with one entry per candidate character and
 * selects the logic's chosen index. OK hands the drop-down's current index to the logic and closes
 * the dialog only if the logic accepts it. Cancel always closes.
 */
#include "tabrix/calibration/win32/Win32CalibSelHotkeySetView.h"

#include "platform/win32/Utf8Text.h"
#include "tabrix/calibration/win32/CalibrationResourceIds.h"
#include "tabrix/calibration/win32/Win32DialogText.h"

namespace kv {

namespace {
constexpr uint32_t TITLE_ID = 61320, PREFIX_ID = 61321, OK_ID = 61310, CANCEL_ID = 61311;
}

CWin32CalibSelHotkeySetView::CWin32CalibSelHotkeySetView(CCalibSelHotkeySetDlg& logic,
                                                         const CStringTable& strings)
    : CWin32ModalDialog(IDD_CALIB_HOTKEY), m_logic(logic), m_strings(strings) {}

void CWin32CalibSelHotkeySetView::OnInit() {
  SetWindowTextUtf8(m_hWnd, m_strings.Get(TITLE_ID));
  CWin32DialogText::Set(m_hWnd, IDC_KEY_PREFIX, m_strings, PREFIX_ID);
  CWin32DialogText::Set(m_hWnd, IDOK, m_strings, OK_ID);
  CWin32DialogText::Set(m_hWnd, IDCANCEL, m_strings, CANCEL_ID);
  m_logic.Open();
  for (char key : m_logic.Candidates()) {
    // Each candidate character becomes a one-character string, widened for the wide-character
    // drop-down.
    const std::wstring text = Widen(std::string(1, key));
    SendDlgItemMessageW(m_hWnd, IDC_KEY_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  SendDlgItemMessageA(m_hWnd, IDC_KEY_LIST, CB_SETCURSEL, static_cast<WPARAM>(m_logic.Selected()), 0);
}

bool CWin32CalibSelHotkeySetView::OnCommand(int control, int) {
  if (control == IDOK) {
    // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected; that value reaches Ok unchanged.
    const auto selected = static_cast<int>(SendDlgItemMessageA(m_hWnd, IDC_KEY_LIST, CB_GETCURSEL, 0, 0));
    // When Ok refuses, the dialog stays open for another choice.
    if (m_logic.Ok(selected)) End(IDOK);
    return true;
  }
  if (control == IDCANCEL) {
    End(IDCANCEL);
    return true;
  }
  return false;
}

}  // namespace kv
