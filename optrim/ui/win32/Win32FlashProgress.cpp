#include "optrim/ui/win32/Win32FlashProgress.h"

#include <commctrl.h>

#include "optrim/ui/OptrimStrings.h"
#include "optrim/ui/win32/OptrimResourceIds.h"
#include "optrim/ui/win32/Win32Text.h"

namespace kv {

CWin32FlashProgress::CWin32FlashProgress(HWND owner, const CStringTable& strings)
    : m_hOwner(owner),
      m_sText(strings.Get(optrim_str::FLASH_PROGRESS)),
      m_sTitle(strings.Get(optrim_str::APP_CAPTION)) {}

CWin32FlashProgress::~CWin32FlashProgress() { Hide(); }

void CWin32FlashProgress::Show(uint32_t doneMs, uint32_t totalMs) {
  if (!m_hWnd) {
    if (!CreateFromTemplate(IDD_FLASH_PROGRESS, m_hOwner)) return;
    SetWindowTextUtf8(m_hWnd, m_sTitle);
    SetWindowTextUtf8(GetDlgItem(m_hWnd, IDC_FLASH_TEXT), m_sText);
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  }
  HWND bar = GetDlgItem(m_hWnd, IDC_FLASH_BAR);
  SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(totalMs));
  SendMessageW(bar, PBM_SETPOS, doneMs, 0);
  PumpWithoutInput();
}

void CWin32FlashProgress::Hide() { DestroyWindowNow(); }

void CWin32FlashProgress::PumpWithoutInput() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    const bool input = (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ||
                       (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST);
    if (input) continue;
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // the main loop still ends
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

INT_PTR CWin32FlashProgress::OnMessage(UINT message, WPARAM, LPARAM) {
  // No close box, and Escape does not end the wait.
  return message == WM_INITDIALOG ? FALSE : (message == WM_COMMAND ? TRUE : FALSE);
}

}  // namespace kv
