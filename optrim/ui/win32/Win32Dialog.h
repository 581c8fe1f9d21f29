#pragma once
// A modeless dialog made from its template in the resource module (a language module's
// template first): the object behind the window gets its messages. The window is
// destroyed with the object.
#include <windows.h>

namespace kv {

class CWin32Dialog {
 public:
  CWin32Dialog() = default;
  virtual ~CWin32Dialog();
  CWin32Dialog(const CWin32Dialog&) = delete;
  CWin32Dialog& operator=(const CWin32Dialog&) = delete;

  HWND Handle() const { return m_hWnd; }

 protected:
  // False when the template is missing or the window could not be made.
  bool CreateFromTemplate(int templateId, HWND parent);
  void DestroyWindowNow();
  // The dialog procedure's answer: TRUE when handled (and for WM_INITDIALOG, focus set).
  virtual INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // WM_ERASEBKGND and WM_PAINT: the background filled with brush (null: OnPaint paints it
  // all, so nothing flickers), then OnPaint.
  INT_PTR PaintMessage(UINT message, WPARAM wParam, HBRUSH brush);
  virtual void OnPaint(HDC dc) { (void)dc; }

  HWND m_hWnd = nullptr;

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

}  // namespace kv
