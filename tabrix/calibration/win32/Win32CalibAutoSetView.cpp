/*
 * Shows the short-lived label for a preset. The text comes from CCalibAutoSetDlg::Text at
 * construction. OnInit sets it, widens the dialog when the text needs more room, centres the
 * dialog on the screen, makes it translucent where the system allows and starts the close timer.
 * The timer, Esc or Enter each end it with IDCANCEL. OnOther paints the dialog and its static text
 * with the navy brush that OnInit creates and the destructor deletes.
 */
#include "tabrix/calibration/win32/Win32CalibAutoSetView.h"

#include "tabrix/calibration/CalibAutoSetDlg.h"
#include "tabrix/calibration/win32/CalibrationResourceIds.h"
#include "tabrix/calibration/win32/Win32DialogText.h"
#include "tabrix/ui/BannerLook.h"

namespace kv {

namespace {

// Unpacks 0xRRGGBB into a COLORREF; for example 0x102030 becomes RGB(0x10, 0x20, 0x30).
COLORREF ToColorRef(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

CWin32CalibAutoSetView::CWin32CalibAutoSetView(const CStringTable& strings, int preset)
    : CWin32ModalDialog(IDD_CALIB_AUTOSET), m_sText(CCalibAutoSetDlg::Text(strings, preset)) {}

CWin32CalibAutoSetView::~CWin32CalibAutoSetView() {
  // The brush exists only once OnInit has run; before that it is null.
  if (m_hNavy) DeleteObject(m_hNavy);
}

void CWin32CalibAutoSetView::OnInit() {
  m_hNavy = CreateSolidBrush(ToColorRef(BANNER_NAVY));
  CWin32DialogText::Set(m_hWnd, IDC_AUTOSET_TEXT, m_sText);
  FitText();
  RECT r;
  GetWindowRect(m_hWnd, &r);
  // Centred after FitText, so a widened dialog is centred at its final size: on a 1920 x 1080
  // screen, a 200 x 40 window goes to (860, 520).
  const int w = r.right - r.left, h = r.bottom - r.top;
  SetWindowPos(m_hWnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  MakeTranslucent();
  SetTimer(m_hWnd, CCalibAutoSetDlg::CLOSE_TIMER_ID, CCalibAutoSetDlg::DURATION_MS, nullptr);
}

// The resource's 48 x 13 units hold the three English names; a longer one widens the label.
void CWin32CalibAutoSetView::FitText() {
  HWND label = GetDlgItem(m_hWnd, IDC_AUTOSET_TEXT);
  if (!label) return;
  const SIZE needed = CWin32DialogText::Measure(label, m_sText);
  RECT client;
  GetClientRect(m_hWnd, &client);
  // Keeps 8 pixels of slack. For example, text 120 pixels wide in a 100-pixel client gives extra =
  // 28, so the dialog and the label both grow by 28; the height stays as it is.
  const int extra = needed.cx + 8 - client.right;
  if (extra <= 0) return;
  CWin32DialogText::GrowDialog(m_hWnd, extra, 0);
  const RECT r = CWin32DialogText::ControlRect(m_hWnd, IDC_AUTOSET_TEXT);
  SetWindowPos(label, nullptr, 0, 0, r.right - r.left + extra, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Looked up at run time: a system without layered windows shows the label opaque.
void CWin32CalibAutoSetView::MakeTranslucent() {
  using SetLayered = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
  HMODULE user32 = GetModuleHandleA("user32.dll");
  if (!user32) return;
  auto set = reinterpret_cast<SetLayered>(
      reinterpret_cast<void*>(GetProcAddress(user32, "SetLayeredWindowAttributes")));
  if (!set) return;
  // The window must carry WS_EX_LAYERED before its alpha is set. The percentage becomes a byte
  // with integer division: 70 gives 17850 / 100 = 178.
  SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE) | WS_EX_LAYERED);
  set(m_hWnd, 0, static_cast<BYTE>(BANNER_OPACITY_PERCENT * 255 / 100), LWA_ALPHA);
}

bool CWin32CalibAutoSetView::OnCommand(int control, int) {
  // Esc while it shows ends it early, as its own timer would.
  if (control == IDCANCEL || control == IDOK) {
    End(IDCANCEL);
    return true;
  }
  return false;
}

bool CWin32CalibAutoSetView::OnOther(UINT message, WPARAM wParam, LPARAM, INT_PTR* result) {
  switch (message) {
    case WM_TIMER:
      // Timers other than the close timer are left to default handling. This one is killed before
      // End so it cannot fire a second time.
      if (wParam != CCalibAutoSetDlg::CLOSE_TIMER_ID) return false;
      KillTimer(m_hWnd, CCalibAutoSetDlg::CLOSE_TIMER_ID);
      End(IDCANCEL);
      *result = 0;
      return true;
    // The returned brush paints the dialog's background navy.
    case WM_CTLCOLORDLG:
      *result = reinterpret_cast<INT_PTR>(m_hNavy);
      return true;
    // Static text is drawn white with a transparent background, so the navy brush shows behind the
    // letters.
    case WM_CTLCOLORSTATIC:
      SetTextColor(reinterpret_cast<HDC>(wParam), ToColorRef(BANNER_WHITE));
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      *result = reinterpret_cast<INT_PTR>(m_hNavy);
      return true;
    default:
      return false;
  }
}

}  // namespace kv
