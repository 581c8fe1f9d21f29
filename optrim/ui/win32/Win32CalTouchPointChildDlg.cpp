/*
 * Draws and drives the small marker window that sits over the current calibration mark. Create
 * builds it from its template and disables it so input falls through. SetState changes the
 * picture, and for state 1 it starts a frame timer. Each WM_TIMER then calls NextFrame, which
 * advances the frame and re-arms the timer with that frame's own duration. Painting fills the
 * window white and calls PaintMark at the centre; PaintMark is static so the same picture can be
 * drawn on other surfaces.
 */
#include "optrim/ui/win32/Win32CalTouchPointChildDlg.h"

#include "optrim/ui/win32/GdiPlus.h"

#include "optrim/ui/CalInstPanel.h"
#include "optrim/ui/win32/OptrimResourceIds.h"

namespace kv {

namespace {

// Durations of the animation's pictures, in milliseconds.
constexpr UINT FRAME_MS[] = {150, 100, 100, 150, 180, 500, 1000};
// The count comes from the array, so adding a duration lengthens the cycle; with 7 entries, frame
// 6 holds for 1000 ms and then wraps to frame 0.
constexpr int FRAMES = sizeof FRAME_MS / sizeof FRAME_MS[0];

}  // namespace

bool CWin32CalTouchPointChildDlg::Create(HWND parent) {
  if (!CreateFromTemplate(IDD_TOUCH_POINT, parent)) return false;
  // Only the size is set here (SWP_NOMOVE); MoveTo places and shows the marker later.
  SetWindowPos(m_hWnd, HWND_TOP, 0, 0, SIZE, SIZE, SWP_NOMOVE | SWP_NOACTIVATE);
  // Touches and clicks go to the screen below.
  EnableWindow(m_hWnd, FALSE);
  return true;
}

void CWin32CalTouchPointChildDlg::SetState(int state) {
  // Before Create nothing happens. Repeating the current state also returns early, so the
  // animation is not restarted from frame 0 on every call.
  if (!m_hWnd || state == m_iState) return;
  m_iState = state;
  m_iFrame = 0;
  // The timer is killed for every state, so leaving state 1 stops the animation.
  KillTimer(m_hWnd, TIMER_FRAME);
  if (state == 1) SetTimer(m_hWnd, TIMER_FRAME, FRAME_MS[0], nullptr);
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CWin32CalTouchPointChildDlg::MoveTo(int left, int top) {
  if (m_hWnd) SetWindowPos(m_hWnd, HWND_TOP, left, top, SIZE, SIZE, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CWin32CalTouchPointChildDlg::NextFrame() {
  m_iFrame = (m_iFrame + 1) % FRAMES;
  // SetTimer with the same window and id replaces the running timer, so each frame gets its own
  // interval.
  SetTimer(m_hWnd, TIMER_FRAME, FRAME_MS[m_iFrame], nullptr);
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CWin32CalTouchPointChildDlg::PaintMark(HDC dc, int state, int frame, int x, int y) {
  Gdiplus::Graphics g(dc);
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  Gdiplus::Color colour(255, 90, 90, 90);
  int ring = 0;
  switch (state) {
    // The ring grows 6, 8, 10, 12, 14, 16 over frames 0 to 5, then drops back to 6 for frame 6,
    // the long pause.
    case 1: colour = Gdiplus::Color(255, 200, 0, 40); ring = 6 + (frame < 6 ? frame * 2 : 0); break;
    case 2: colour = Gdiplus::Color(255, 0, 150, 60); ring = 12; break;
    case 4: colour = Gdiplus::Color(255, 0, 90, 200); ring = 10; break;
    case 5: colour = Gdiplus::Color(255, 220, 0, 0); ring = 14; break;
    default: break;
  }
  // States 0 and 3 keep the grey colour and ring 0; state 3 differs only by its thinner pen.
  Gdiplus::Pen pen(colour, state == 3 ? 1.0f : 2.0f);
  constexpr int half = CCalInstPanel::MARK_HALF;
  g.DrawLine(&pen, x - half, y, x + half, y);
  g.DrawLine(&pen, x, y - half, x, y + half);
  if (ring) g.DrawEllipse(&pen, x - ring, y - ring, 2 * ring, 2 * ring);
  // The error state adds a diagonal cross 24 pixels wide over the plus and ring.
  if (state == 5) {
    g.DrawLine(&pen, x - 12, y - 12, x + 12, y + 12);
    g.DrawLine(&pen, x - 12, y + 12, x + 12, y - 12);
  }
}

// SIZE / 2 is 20, the middle pixel of the 41-pixel square (0 to 40).
void CWin32CalTouchPointChildDlg::OnPaint(HDC dc) { PaintMark(dc, m_iState, m_iFrame, SIZE / 2, SIZE / 2); }

INT_PTR CWin32CalTouchPointChildDlg::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: return FALSE;
    case WM_TIMER:
      if (wParam == TIMER_FRAME) NextFrame();
      return TRUE;
    case WM_ERASEBKGND:
    case WM_PAINT: return PaintMessage(message, wParam, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    default: return FALSE;
  }
}

}  // namespace kv
