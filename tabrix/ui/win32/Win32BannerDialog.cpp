/*
 * Shows a BannerLook's text centred on its background colour in a topmost, layered popup that
 * takes no focus, and destroys that popup when a one-shot timer fires. Show registers the window
 * class once, sizes the window with Place (the whole screen, or a box fitted to the text when
 * compact), and passes this through the create parameters so that WindowProc can send paint and
 * timer messages back to the object. RunModal pumps messages until Close clears m_hWnd. Close
 * detaches the object from the window before destroying it, so any later message goes to the
 * default procedure.
 */
#include "tabrix/ui/win32/Win32BannerDialog.h"

#include "tabrix/ui/win32/Win32Text.h"

namespace kv {

namespace {
// WindowProc closes the banner only on this id; Restyle sets the same id again, which replaces the
// running countdown instead of adding a second one.
constexpr UINT_PTR CLOSE_TIMER = 1;
constexpr wchar_t CLASS_NAME[] = L"KvBanner";
constexpr int COMPACT_MARGIN_X = 48, COMPACT_MARGIN_Y = 24;

// Splits 0xRRGGBB into GDI's COLORREF, which keeps red in the low byte; 0x336699 becomes RGB(0x33,
// 0x66, 0x99).
COLORREF ColourOf(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
}  // namespace

CWin32BannerDialog::CWin32BannerDialog(const BannerLook& look, bool compact)
    : m_look(look), m_bCompact(compact), m_hFont(MakeFont()) {}

// The window goes first, because Paint selects m_hFont into the window's DC; the font is deleted
// only after that.
CWin32BannerDialog::~CWin32BannerDialog() {
  Close();
  if (m_hFont) DeleteObject(m_hFont);
}

ATOM CWin32BannerDialog::Register() {
  // A function-local static, so the class is registered on the first call only. A failed
  // registration caches atom 0, and every later Show then returns without creating a window.
  static ATOM atom = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &CWin32BannerDialog::WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    wc.lpszClassName = CLASS_NAME;
    return RegisterClassExW(&wc);
  }();
  return atom;
}

HFONT CWin32BannerDialog::MakeFont() const {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTW font = metrics.lfMessageFont;
  // Doubling keeps the sign of lfHeight, so a negative character height stays a character height,
  // only twice as tall.
  font.lfHeight = font.lfHeight * 2;
  font.lfWeight = BANNER_FONT_WEIGHT;
  return CreateFontIndirectW(&font);
}

// Compact mode measures the text in a screen DC with the banner font. DT_CALCRECT only fills in
// right and bottom. On a 1920x1080 screen, text measuring 400x60 gives w 448 and h 84, so the box
// runs from (736, 498) to (1184, 582). Right and bottom are left plus w and top plus h, which
// keeps the exact size when w or h is odd.
RECT CWin32BannerDialog::Place() const {
  RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (!m_bCompact) return screen;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, m_hFont);
  RECT text{0, 0, screen.right, 0};
  const std::wstring wide = Widen(m_look.m_sText);
  DrawTextW(dc, wide.c_str(), -1, &text, DT_CALCRECT | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  const int w = text.right + COMPACT_MARGIN_X, h = text.bottom + COMPACT_MARGIN_Y;
  return {screen.right / 2 - w / 2, screen.bottom / 2 - h / 2, screen.right / 2 - w / 2 + w,
          screen.bottom / 2 - h / 2 + h};
}

void CWin32BannerDialog::Show() {
  // Calling Show while the banner is already shown, or after registration has failed, does
  // nothing.
  if (m_hWnd || !Register()) return;
  const RECT r = Place();
  // this goes in as lpCreateParams; WindowProc picks it up at WM_NCCREATE.
  m_hWnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE,
                           CLASS_NAME, Widen(m_look.m_sText).c_str(), WS_POPUP, r.left,
                           r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                           GetModuleHandleW(nullptr), this);
  if (!m_hWnd) return;
  // Where the system cannot layer it, the banner is simply opaque.
  SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(255 * BANNER_OPACITY_PERCENT / 100), LWA_ALPHA);
  if (m_look.m_bBeep) MessageBeep(MB_ICONEXCLAMATION);
  // When the timer fires, WindowProc calls Close. The timer is destroyed together with the window.
  SetTimer(m_hWnd, CLOSE_TIMER, m_look.m_uDurationMs, nullptr);
  // Together with WS_EX_NOACTIVATE, this leaves keyboard focus and activation where they were.
  ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
  UpdateWindow(m_hWnd);
}

void CWin32BannerDialog::RunModal() {
  Show();
  MSG msg;
  // The loop ends when Close clears m_hWnd, whether the timer called it or anything else did. It
  // dispatches messages for every window of the thread, not only the banner.
  while (m_hWnd) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    // GetMessageW returns 0 for WM_QUIT and -1 on failure; both end the banner.
    if (got <= 0) {
      // The program is ending: its own loop must still see the quit.
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      Close();
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// m_hWnd and the user data are cleared before DestroyWindow. Messages sent during destruction
// therefore find no object, and a Close that re-enters returns at once.
void CWin32BannerDialog::Close() {
  if (!m_hWnd) return;
  HWND window = m_hWnd;
  m_hWnd = nullptr;
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
}

void CWin32BannerDialog::Restyle(const BannerLook& look) {
  // Only the text and the duration are copied; the colours and the beep setting stay as they were.
  m_look.m_sText = look.m_sText;
  m_look.m_uDurationMs = look.m_uDurationMs;
  if (!m_hWnd) return;
  SetWindowTextW(m_hWnd, Widen(m_look.m_sText).c_str());
  // Setting the same timer id again restarts the countdown from now with the new duration.
  SetTimer(m_hWnd, CLOSE_TIMER, m_look.m_uDurationMs, nullptr);
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CWin32BannerDialog::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  RECT client;
  GetClientRect(m_hWnd, &client);
  HBRUSH background = CreateSolidBrush(ColourOf(m_look.m_uBackground));
  FillRect(dc, &client, background);
  DeleteObject(background);
  HGDIOBJ old = SelectObject(dc, m_hFont);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColourOf(m_look.m_uTextColour));
  const std::wstring wide = Widen(m_look.m_sText);
  RECT text{0, 0, client.right, 0};
  // The first pass only measures the text; DT_CENTER here matches the flags of the drawing pass.
  DrawTextW(dc, wide.c_str(), -1, &text, DT_CALCRECT | DT_NOPREFIX | DT_CENTER);
  // The measured text size and the client size go to BannerTextPlace::Centred, and the text is
  // drawn in the rectangle it returns.
  const BannerTextPlace p = BannerTextPlace::Centred(client.right, client.bottom, text.right, text.bottom);
  RECT place{p.m_iX, p.m_iY, p.m_iX + p.m_iWidth, p.m_iY + p.m_iHeight};
  DrawTextW(dc, wide.c_str(), -1, &place, DT_CENTER | DT_NOPREFIX);
  SelectObject(dc, old);
  EndPaint(m_hWnd, &ps);
}

LRESULT CALLBACK CWin32BannerDialog::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    // WM_NCCREATE comes before the other creation messages; storing the object here lets the
    // messages after it reach the object. Messages that arrive earlier go to DefWindowProcW.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<CWin32BannerDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      self->Paint();
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so the erase is skipped.
      return 1;
    case WM_TIMER:
      if (wParam == CLOSE_TIMER) self->Close();
      return 0;
    case WM_MOUSEACTIVATE:
      // A click neither activates the banner nor is passed on as a mouse message.
      return MA_NOACTIVATEANDEAT;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace kv
