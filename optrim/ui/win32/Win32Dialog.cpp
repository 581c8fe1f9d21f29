/*
 * Binds each dialog window to the C++ object behind it. CreateFromTemplate passes this as the
 * creation parameter. DialogProc stores it in DWLP_USER on WM_INITDIALOG, sets m_hWnd, and
 * forwards each later message to OnMessage. DestroyWindowNow breaks that link before destroying
 * the window.
 */
#include "optrim/ui/win32/Win32Dialog.h"

#include "platform/win32/ResourceModule.h"

namespace kv {

CWin32Dialog::~CWin32Dialog() { DestroyWindowNow(); }

bool CWin32Dialog::CreateFromTemplate(int templateId, HWND parent) {
  HINSTANCE module = CResourceModule::For(RT_DIALOG, MAKEINTRESOURCEA(templateId));
  HWND window = CreateDialogParamW(module, MAKEINTRESOURCEW(templateId), parent, &CWin32Dialog::DialogProc,
                                   reinterpret_cast<LPARAM>(this));
  // m_hWnd is set by DialogProc during WM_INITDIALOG inside CreateDialogParamW, so the match shows
  // the object was bound.
  return window != nullptr && window == m_hWnd;
}

void CWin32Dialog::DestroyWindowNow() {
  if (!m_hWnd) return;
  HWND window = m_hWnd;
  // No message reaches this object once it is going away.
  SetWindowLongPtrW(window, DWLP_USER, 0);
  m_hWnd = nullptr;
  DestroyWindow(window);
}

INT_PTR CWin32Dialog::PaintMessage(UINT message, WPARAM wParam, HBRUSH brush) {
  if (message == WM_ERASEBKGND) {
    if (brush) {
      RECT r{};
      GetClientRect(m_hWnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
    }
    // A nonzero result tells the system the background is already erased.
    SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, 1);
    return TRUE;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  OnPaint(dc);
  EndPaint(m_hWnd, &ps);
  return TRUE;
}

INT_PTR CALLBACK CWin32Dialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CWin32Dialog* self = nullptr;
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<CWin32Dialog*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    if (self) self->m_hWnd = window;
  } else {
    self = reinterpret_cast<CWin32Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
  }
  return self ? self->OnMessage(message, wParam, lParam) : FALSE;
}

}  // namespace kv
