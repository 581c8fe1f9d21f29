/*
 * Shows the service dialog of firmware-managed models. OnInit sets the caption and labels from the
 * string table and copies the logic's USB, version, verdict and checksum texts into their fields.
 * OnMessage ends the dialog on OK or Cancel and paints the verdict field in the logic's colour.
 */
#include "tabrix/firmware/win32/Win32ServiceMode2View.h"

#include "tabrix/firmware/win32/FirmwareResourceIds.h"
#include "tabrix/ui/win32/Win32Controls.h"
#include "tabrix/ui/win32/Win32Text.h"

namespace kv {

namespace {
constexpr uint32_t TEXT_CAPTION = 61214, TEXT_SERVICE_INFO = 61215, TEXT_VERSION = 61219;
constexpr uint32_t TEXT_CHECKSUM = 61220, TEXT_USB = 61223, TEXT_OK = 61210;
}  // namespace

void CWin32ServiceMode2View::OnInit() {
  win32text::Set(m_hWnd, m_strings.Get(TEXT_CAPTION));
  // Each pair maps a control id to a string-table id.
  win32text::SetAll(m_hWnd, m_strings,
                    {{IDC_SM2_GROUP, TEXT_SERVICE_INFO}, {IDC_SM2_USB_LABEL, TEXT_USB},
                     {IDC_SM2_VERSION_LABEL, TEXT_VERSION}, {IDC_SM2_CHECKSUM_LABEL, TEXT_CHECKSUM},
                     {IDOK, TEXT_OK}});
  win32text::Set(Item(IDC_SM2_USB), m_logic.Usb());
  win32text::Set(Item(IDC_SM2_VERSION), m_logic.Version());
  win32text::Set(Item(IDC_SM2_VERDICT), m_logic.Verdict());
  win32text::Set(Item(IDC_SM2_CHECKSUM), m_logic.Checksum());
}

bool CWin32ServiceMode2View::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
  switch (message) {
    case WM_COMMAND:
      // Closing the window arrives as IDCANCEL and ends the dialog like OK, with that id as the
      // result.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) End(LOWORD(wParam));
      *result = TRUE;
      return true;
    case WM_CTLCOLORSTATIC: {
      // Only the verdict field is coloured, and only when the logic says so; returning false
      // leaves every other static control, and an uncoloured verdict, in the default colours.
      if (reinterpret_cast<HWND>(lParam) != Item(IDC_SM2_VERDICT) || !m_logic.VerdictColoured()) return false;
      *result = win32controls::ColourField(reinterpret_cast<HDC>(wParam), m_logic.VerdictColour());
      return true;
    }
    default:
      return false;
  }
}

}  // namespace kv
