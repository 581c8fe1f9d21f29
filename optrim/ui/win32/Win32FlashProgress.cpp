/*
 * Shows the flash write's progress as a topmost window owned by m_hOwner. The first Show makes the
 * window, sets its title and text from the string table, lets FitText enlarge it, and shows it.
 * Each Show then updates the bar and handles pending messages, dropping keyboard and mouse input.
 * Hide, also run by the destructor, destroys the window, so the next Show builds it again.
 */
#include "optrim/ui/win32/Win32FlashProgress.h"

#include <commctrl.h>

#include "optrim/ui/OptrimStrings.h"
#include "optrim/ui/win32/OptrimResourceIds.h"
#include "platform/win32/Utf8Text.h"

namespace kv {

CWin32FlashProgress::CWin32FlashProgress(HWND owner, const CStringTable& strings)
    : m_hOwner(owner),
      m_sText(strings.Get(optrim_str::FLASH_PROGRESS)),
      m_sTitle(strings.Get(optrim_str::APP_CAPTION)) {}

CWin32FlashProgress::~CWin32FlashProgress() { Hide(); }

void CWin32FlashProgress::Show(uint32_t doneMs, uint32_t totalMs) {
  if (!m_hWnd) {
    // If the window cannot be made, this Show draws nothing and the next call tries again.
    if (!CreateFromTemplate(IDD_FLASH_PROGRESS, m_hOwner)) return;
    SetWindowTextUtf8(m_hWnd, m_sTitle);
    SetWindowTextUtf8(GetDlgItem(m_hWnd, IDC_FLASH_TEXT), m_sText);
    FitText();
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  }
  HWND bar = GetDlgItem(m_hWnd, IDC_FLASH_BAR);
  // The range is in milliseconds; for example, 1500 of 6000 ms fills a quarter of the bar.
  SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(totalMs));
  SendMessageW(bar, PBM_SETPOS, doneMs, 0);
  PumpWithoutInput();
}

void CWin32FlashProgress::FitText() {
  // A language's text may need more lines than the template gives: the text grows, and the
  // bar and the window move down with it.
  HWND text = GetDlgItem(m_hWnd, IDC_FLASH_TEXT);
  RECT r{};
  GetWindowRect(text, &r);
  // Converts the screen rectangle to the dialog's client coordinates, which SetWindowPos expects
  // for child windows.
  MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  const std::wstring wide = Widen(m_sText);
  HDC dc = GetDC(text);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(text, WM_GETFONT, 0, 0)));
  RECT need{0, 0, r.right - r.left, 0};
  // With the width fixed, DT_CALCRECT measures the wrapped height without drawing.
  DrawTextW(dc, wide.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(text, dc);
  // Example: the text needs 48 px and the template gave 32, so grow is 16. The text becomes 48
  // tall, the bar moves 16 down, and the window grows 16 and rises 8 so its middle stays put.
  const int grow = (need.bottom - need.top) - (r.bottom - r.top);
  if (grow <= 0) return;
  SetWindowPos(text, nullptr, 0, 0, r.right - r.left, need.bottom - need.top, SWP_NOMOVE | SWP_NOZORDER);
  HWND bar = GetDlgItem(m_hWnd, IDC_FLASH_BAR);
  RECT b{};
  GetWindowRect(bar, &b);
  MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&b), 2);
  SetWindowPos(bar, nullptr, b.left, b.top + grow, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RECT w{};
  GetWindowRect(m_hWnd, &w);
  SetWindowPos(m_hWnd, nullptr, w.left, w.top - grow / 2, w.right - w.left, w.bottom - w.top + grow, SWP_NOZORDER);
}

void CWin32FlashProgress::Hide() { DestroyWindowNow(); }

void CWin32FlashProgress::PumpWithoutInput() {
  MSG msg;
  // Input taken off the queue here is discarded, not delayed.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    const bool input = (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ||
                       (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST);
    if (input) continue;
    if (msg.message == WM_QUIT) {
      // Posted again so the outer message loop still sees WM_QUIT and exits.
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
