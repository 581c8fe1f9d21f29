#pragma once
// The 41 by 41 pixel marker over the current mark (dialog 152). State 1 animates (a cycle
// of pictures with their own durations); the other states hold one picture. The pictures
// are ours, drawn with GDI+: a plus in a ring whose size and colour change.
#include <windows.h>

#include "optrim/ui/win32/Win32Dialog.h"

namespace kv {

class CWin32CalTouchPointChildDlg final : public CWin32Dialog {
 public:
  static constexpr int SIZE = 41;

  bool Create(HWND parent);
  // 0 idle, 1 animated, 2 accepted, 3 pending, 4 pressed, 5 error.
  void SetState(int state);
  int State() const { return m_iState; }
  void MoveTo(int left, int top);
  // Draws the picture of a state centred on (x, y).
  static void PaintMark(HDC dc, int state, int frame, int x, int y);

 protected:
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint(HDC dc) override;

 private:
  static constexpr UINT_PTR TIMER_FRAME = 1;
  void NextFrame();

  int m_iState = 0;
  int m_iFrame = 0;
};

}  // namespace kv
