/*
 * Builds a topmost layered window from a BannerLook and shows it until its close timer fires. The
 * constructor sets the window's styles, font and handlers. Run places the window, starts
 * CLOSE_TIMER and pumps messages until the WM_TIMER handler sets m_bDone. The window covers the
 * primary screen, or in compact mode just its measured text plus margins. Restyle swaps text and
 * duration on a banner already on screen, keeps its colours and restarts the timer. Paint fills
 * the background and draws the text centred.
 */
#include "tabrix/app/win32/Win32Banner.h"

#include "platform/win32/Utf8Text.h"

namespace kv {

namespace {

constexpr const char* BANNER_CLASS = "KvTabrixBanner";
constexpr int FONT_HEIGHT = 32;  // twice the desktop's usual text
constexpr int COMPACT_MARGIN_X = 24, COMPACT_MARGIN_Y = 12;
constexpr UINT TEXT_FORMAT = DT_CENTER | DT_NOPREFIX | DT_WORDBREAK;

// The look keeps colours as 0xRRGGBB; for 0x102030 this gives red 0x10, green 0x20 and blue 0x30,
// which RGB packs in COLORREF's order.
COLORREF ColourOf(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Windows texts break lines with "\r\n"; DrawText takes them as they are.
RECT TextSize(HDC dc, const std::string& text, int maxWidth) {
  // With DT_CALCRECT and DT_WORDBREAK, DrawTextW wraps at maxWidth and writes the height it needs
  // into bottom and the widest line into right, drawing nothing.
  RECT r{0, 0, maxWidth, 0};
  const std::wstring wide = Widen(text);
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, TEXT_FORMAT | DT_CALCRECT);
  return r;
}

}  // namespace

CWin32Banner::CWin32Banner(const BannerLook& look, bool compact, bool passThrough)
    : m_window(CMessageWindow::Kind::HIDDEN_TOP_LEVEL, BANNER_CLASS),
      m_look(look),
      m_bCompact(compact),
      m_bPassThrough(passThrough) {
  // A negative height asks for a character height of FONT_HEIGHT pixels rather than a cell height.
  m_hFont = CreateFontA(-FONT_HEIGHT, 0, 0, 0, BANNER_FONT_WEIGHT, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Shell Dlg");
  HWND window = m_window.Handle();
  // Without a window no handlers are added; Run and Restyle check the handle too.
  if (!window) return;
  LONG_PTR extended = WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
  // On a layered window, WS_EX_TRANSPARENT lets mouse input fall through to the windows beneath.
  if (m_bPassThrough) extended |= WS_EX_TRANSPARENT | WS_EX_NOACTIVATE;
  SetWindowLongPtrA(window, GWL_EXSTYLE, extended);
  // A system that cannot layer the window shows it opaque.
  SetLayeredWindowAttributes(window, 0, static_cast<BYTE>(255 * BANNER_OPACITY_PERCENT / 100), LWA_ALPHA);
  m_window.AddHandler(WM_PAINT, [this](UINT, WPARAM, LPARAM, LRESULT*) {
    Paint();
    return true;
  });
  m_window.AddHandler(WM_ERASEBKGND, [](UINT, WPARAM, LPARAM, LRESULT* result) {
    *result = 1;  // painted whole in WM_PAINT
    return true;
  });
  // The timer must be killed here because SetTimer repeats; Run's loop sees m_bDone after this
  // dispatch returns.
  m_window.AddHandler(WM_TIMER, [this](UINT, WPARAM id, LPARAM, LRESULT*) {
    if (id != CLOSE_TIMER) return false;
    KillTimer(m_window.Handle(), CLOSE_TIMER);
    m_bDone = true;
    return true;
  });
  // It ends by its timer only: neither Esc nor the close box end it early.
  m_window.AddHandler(WM_CLOSE, [](UINT, WPARAM, LPARAM, LRESULT*) { return true; });
  SetWindowTextUtf8(window, m_look.m_sText);
}

CWin32Banner::~CWin32Banner() {
  if (m_hFont) DeleteObject(m_hFont);
}

// Full-screen mode keeps position 0,0 and the screen size. Compact mode with a 400x40 text on
// 1920x1080 gives 448x64 at (736, 508).
void CWin32Banner::Place() {
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  int x = 0, y = 0;
  if (m_bCompact) {
    // The banner font must be selected while measuring, or the size would be that of the DC's
    // default font.
    HDC dc = GetDC(m_window.Handle());
    HGDIOBJ old = SelectObject(dc, m_hFont);
    const RECT text = TextSize(dc, m_look.m_sText, width);
    SelectObject(dc, old);
    ReleaseDC(m_window.Handle(), dc);
    const int w = text.right + 2 * COMPACT_MARGIN_X, h = text.bottom + 2 * COMPACT_MARGIN_Y;
    x = (width - w) / 2;
    y = (height - h) / 2;
    width = w;
    height = h;
  }
  SetWindowPos(m_window.Handle(), HWND_TOPMOST, x, y, width, height,
               SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
}

// The text is measured again at the client width, so the rectangle handed to DrawTextW wraps the
// same way as in Place.
void CWin32Banner::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_window.Handle(), &ps);
  RECT client;
  GetClientRect(m_window.Handle(), &client);
  HBRUSH background = CreateSolidBrush(ColourOf(m_look.m_uBackground));
  FillRect(dc, &client, background);
  // FillRect keeps no reference to the brush, so it is freed at once.
  DeleteObject(background);
  HGDIOBJ old = SelectObject(dc, m_hFont);
  // Without TRANSPARENT, each text cell would be filled with the DC's background colour over the
  // banner colour.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColourOf(m_look.m_uTextColour));
  const RECT size = TextSize(dc, m_look.m_sText, client.right);
  const BannerTextPlace place = BannerTextPlace::Centred(client.right, client.bottom, size.right, size.bottom);
  RECT at{place.m_iX, place.m_iY, place.m_iX + place.m_iWidth, place.m_iY + place.m_iHeight};
  const std::wstring wide = Widen(m_look.m_sText);
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &at, TEXT_FORMAT);
  SelectObject(dc, old);
  EndPaint(m_window.Handle(), &ps);
}

// The colours are saved before the copy and written back after it, so the new look changes the
// text and the duration but never the colours.
void CWin32Banner::Restyle(const BannerLook& look) {
  const uint32_t background = m_look.m_uBackground, textColour = m_look.m_uTextColour;
  m_look = look;
  m_look.m_uBackground = background;
  m_look.m_uTextColour = textColour;
  if (!m_window.Handle()) return;
  SetWindowTextUtf8(m_window.Handle(), m_look.m_sText);
  Place();
  InvalidateRect(m_window.Handle(), nullptr, TRUE);
  // SetTimer with the same id on the same window replaces the running timer, so the new duration
  // counts from now.
  SetTimer(m_window.Handle(), CLOSE_TIMER, m_look.m_uDurationMs, nullptr);
}

void CWin32Banner::Run() {
  HWND window = m_window.Handle();
  if (!window) return;
  Place();
  SetTimer(window, CLOSE_TIMER, m_look.m_uDurationMs, nullptr);
  // The flag is reset after the timer starts; no WM_TIMER can be handled before GetMessageA runs.
  m_bDone = false;
  MSG msg;
  while (!m_bDone) {
    // GetMessageA returns 0 for WM_QUIT, which carries the exit code in wParam, and -1 on error;
    // an error just ends the loop.
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // The program is ending: the outer loop must see the quit too.
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // The loop may have ended by a quit, so the timer is killed here as well. The window is hidden,
  // not destroyed, and lives on with m_window.
  KillTimer(window, CLOSE_TIMER);
  ShowWindow(window, SW_HIDE);
}

}  // namespace kv
