/*
 * Provides the full-screen, top-most calibration surface on Windows. The constructor registers the
 * window class and creates a screen-sized popup. It stores a pointer to this object in
 * GWLP_USERDATA and installs Procedure as the window procedure. It then adds a sunken frame and a
 * text label that PlacePanel lays over the logic's message panel. Procedure routes painting,
 * left-button releases and characters to the logic; Paint draws targets and accuracy marks from
 * the logic's geometry and state. While the surface is shown, a thread CBT hook moves standard
 * dialog boxes that activate over the panel to just below it. Hide and the destructor remove that
 * hook.
 */
#include "tabrix/calibration/win32/Win32CalibrationScreen.h"

#include <string_view>

#include "platform/win32/Utf8Text.h"

namespace kv {

namespace {

bool RegisterSurfaceClass(const std::string& name) {
  WNDCLASSEXA wc{};
  // An already registered class is reused, so a second surface does not fail registration.
  if (GetClassInfoExA(GetModuleHandleA(nullptr), name.c_str(), &wc)) return true;
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  // DefWindowProcA handles the creation messages; the constructor swaps in Procedure after storing
  // this.
  wc.lpfnWndProc = DefWindowProcA;  // the real procedure is set once the object is known
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  // COLOR_WINDOW + 1 is the system's way of naming a system-colour brush in a window class.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = name.c_str();
  return RegisterClassExA(&wc) != 0;
}

// A point size in the screen's pixels, as the system's font dialogs count it.
int FontHeight(int points) {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  // A negative height asks for the character height rather than the cell height; 12 points at 96
  // dpi gives -MulDiv(12, 96, 72) = -16.
  return -MulDiv(points, dpi, 72);
}

}  // namespace

CWin32CalibrationScreen::CWin32CalibrationScreen(CCalibrationSurface& logic,
                                                 const std::string& fontName,
                                                 const std::string& title,
                                                 const std::string& className)
    : m_logic(logic) {
  // On failure the handles stay null; the methods that use them check before doing so.
  if (!RegisterSurfaceClass(className)) return;
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  m_hWnd = CreateWindowExA(WS_EX_TOPMOST, className.c_str(), title.c_str(),
                           WS_POPUP | WS_CLIPCHILDREN, 0, 0, w, h, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  if (!m_hWnd) return;
  // The pointer is stored before the procedure is swapped, so Procedure finds the object on the
  // first message it receives.
  SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure));
  // A static without SS_NOTIFY lets clicks through: touches on the panel are touches on
  // the screen.
  m_hPanel = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_SUNKEN, 0, 0, 0, 0,
                             m_hWnd, nullptr, GetModuleHandleA(nullptr), nullptr);
  m_hText = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0,
                            0, 0, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(CONTROL_ID)),
                            GetModuleHandleA(nullptr), nullptr);
  // A face name from a language module is at most LF_FACESIZE - 1 characters.
  const std::string face = fontName.substr(0, LF_FACESIZE - 1);
  m_hFont = CreateFontA(FontHeight(CCalibrationSurface::FONT_POINTS), 0, 0, 0, FW_NORMAL, FALSE,
                        FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face.c_str());
  // FALSE: the label is not redrawn now; it is drawn when shown.
  if (m_hText && m_hFont) SendMessageA(m_hText, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
  PlacePanel();
}

// The one shown surface. The CBT hook is a plain callback without an object, so it reaches the
// surface through this pointer.
CWin32CalibrationScreen* CWin32CalibrationScreen::s_pShown = nullptr;

CWin32CalibrationScreen::~CWin32CalibrationScreen() {
  StopWatchingQuestions();
  if (m_hWnd) {
    // Clearing the pointer first sends messages that arrive during DestroyWindow to DefWindowProcA
    // rather than to an object that is being destroyed.
    SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hWnd);
  }
  if (m_hFont) DeleteObject(m_hFont);
}

LRESULT CALLBACK CWin32CalibrationScreen::Procedure(HWND window, UINT message, WPARAM wParam,
                                                    LPARAM lParam) {
  auto* self = reinterpret_cast<CWin32CalibrationScreen*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // Messages that come before the pointer is stored, or after it is cleared, get default handling.
  if (!self) return DefWindowProcA(window, message, wParam, lParam);
  return self->OnMessage(message, wParam, lParam);
}

LRESULT CWin32CalibrationScreen::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_LBUTTONUP:
      m_logic.OnLeftButtonUp();
      return 0;
    case WM_CHAR:
      m_logic.OnChar(static_cast<uint32_t>(wParam));
      return 0;
    case WM_SETCURSOR:
      // The cursor is hidden only over the client area; elsewhere the default handling sets it.
      if (m_bCursorHidden && LOWORD(lParam) == HTCLIENT) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case WM_SIZE:
      PlacePanel();
      // break rather than return, so that DefWindowProcA also sees WM_SIZE.
      break;
    case WM_CTLCOLORSTATIC:
      // The panel reads black on the window's own colour, as the rest of the surface.
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    default:
      break;
  }
  return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

void CWin32CalibrationScreen::PlacePanel() {
  if (!m_hPanel || !m_hText) return;
  constexpr int margin = 8;
  // The panel's rectangle comes from the logic's geometry, so the frame and text follow any change
  // of screen size through WM_SIZE.
  const ScreenRect r = m_logic.Geometry().MessagePanel();
  MoveWindow(m_hPanel, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  MoveWindow(m_hText, r.left + margin, r.top + margin, r.right - r.left - 2 * margin,
             r.bottom - r.top - 2 * margin, TRUE);
  // The text lies over the frame: drawn after it, it is not painted over.
  SetWindowPos(m_hText, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CWin32CalibrationScreen::ShowMaximized() {
  if (!m_hWnd) return;
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  // HWND_TOPMOST and the current screen size are applied again on each show, so a changed
  // resolution is covered.
  SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, w, h, SWP_SHOWWINDOW);
  PlacePanel();
  SetForegroundWindow(m_hWnd);
  SetFocus(m_hWnd);
  // The hook is installed only once per show. s_pShown is set before it, so the first activation
  // already finds a target.
  if (!m_hQuestionHook) {
    s_pShown = this;
    // A thread hook on the current thread sees only this thread's windows being activated.
    m_hQuestionHook = SetWindowsHookExA(WH_CBT, &WatchQuestions, nullptr, GetCurrentThreadId());
  }
}

void CWin32CalibrationScreen::Hide() {
  StopWatchingQuestions();
  if (m_hWnd) ShowWindow(m_hWnd, SW_HIDE);
}

void CWin32CalibrationScreen::StopWatchingQuestions() {
  if (m_hQuestionHook) UnhookWindowsHookEx(m_hQuestionHook);
  m_hQuestionHook = nullptr;
  // A different surface that is shown keeps s_pShown.
  if (s_pShown == this) s_pShown = nullptr;
}

LRESULT CALLBACK CWin32CalibrationScreen::WatchQuestions(int code, WPARAM wParam, LPARAM lParam) {
  // Activation comes after the box has sized and placed itself.
  if (code == HCBT_ACTIVATE && s_pShown) {
    auto question = reinterpret_cast<HWND>(wParam);
    char name[16] = {};
    // "#32770" is the system dialog class used by message boxes and dialog templates. A longer
    // class name is cut to 15 characters and cannot match.
    if (GetClassNameA(question, name, sizeof name) && std::string_view(name) == "#32770")
      s_pShown->MoveBelowPanel(question);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CWin32CalibrationScreen::MoveBelowPanel(HWND question) const {
  // A hidden surface leaves dialogs where they opened.
  if (!m_hPanel || !IsWindowVisible(m_hWnd)) return;
  RECT panel, box, around, overlap;
  GetWindowRect(m_hPanel, &panel);
  GetWindowRect(question, &box);
  around = panel;
  InflateRect(&around, 8, 8);
  // Only boxes overlapping the panel or within 8 pixels of it are moved.
  if (!IntersectRect(&overlap, &around, &box)) return;
  // Centred under the panel with a gap; the crosses sit at the corners, clear of it.
  const int width = box.right - box.left;
  // For example, a panel from x 400 to 800 with its bottom at 300 and a box 200 wide puts the box
  // at (500, 324).
  SetWindowPos(question, nullptr, (panel.left + panel.right) / 2 - width / 2, panel.bottom + 24, 0,
               0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWin32CalibrationScreen::Invalidate(const ScreenRect& area) {
  if (!m_hWnd) return;
  const RECT r{area.left, area.top, area.right, area.bottom};
  // TRUE erases the background first, so an old cross or ring vanishes before the area is redrawn.
  InvalidateRect(m_hWnd, &r, TRUE);
}

void CWin32CalibrationScreen::InvalidateAll() {
  if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CWin32CalibrationScreen::SetCursorHidden(bool hidden) {
  // Repeating the same state changes nothing, so the cursor is not set again.
  if (hidden == m_bCursorHidden) return;
  m_bCursorHidden = hidden;
  // The cursor changes at once, not at the mouse's next move.
  if (m_hWnd && GetCapture() == nullptr) {
    POINT p;
    if (GetCursorPos(&p) && WindowFromPoint(p) == m_hWnd)
      SetCursor(hidden ? nullptr : LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
  }
}

void CWin32CalibrationScreen::SetMessage(const std::string& text) {
  if (m_hText) SetWindowTextUtf8(m_hText, text);
}

double CWin32CalibrationScreen::MillimetresPerPixel() const {
  HDC screen = GetDC(nullptr);
  // 0.0 signals that the size is unknown, both here and when the device reports no millimetres or
  // no pixels.
  if (!screen) return 0.0;
  const int millimetres = GetDeviceCaps(screen, HORZSIZE), pixels = GetDeviceCaps(screen, HORZRES);
  ReleaseDC(nullptr, screen);
  // For example, 344 millimetres over 1920 pixels gives about 0.179 millimetres per pixel.
  return millimetres > 0 && pixels > 0 ? static_cast<double>(millimetres) / pixels : 0.0;
}

void CWin32CalibrationScreen::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  if (!dc) return;
  const CCalibrationGeometry geometry = m_logic.Geometry();
  const auto corners = geometry.Corners();
  // The state is compared with each target's index: the target whose index equals it is drawn red
  // and all others black.
  const int due = m_logic.State();
  for (int i = 0; i < CCalibrationGeometry::TARGET_COUNT; ++i)
    DrawCross(dc, corners[static_cast<size_t>(i)], i == due);
  // The centre target has its own state value and is drawn only while it is due.
  if (due == CCalibrationSurface::TARGET_CENTRE) DrawCross(dc, geometry.CentreCorner(), true);
  if (m_logic.AccuracyShown()) DrawAccuracyMarks(dc, geometry);
  EndPaint(m_hWnd, &ps);
}

void CWin32CalibrationScreen::DrawCross(HDC dc, ScreenPoint c, bool due) {
  constexpr int32_t box = CCalibrationGeometry::BOX, half = CCalibrationGeometry::BOX_HALF;
  // A new pen is made for each cross and deleted after it is restored out of the context.
  HPEN pen = CreatePen(PS_SOLID, CCalibrationGeometry::PEN_WIDTH, due ? RGB(255, 0, 0) : RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  // c is the top-left corner of the target's box: the horizontal stroke runs at c.y + half across
  // the box's width, and the vertical stroke runs at c.x + half down its height.
  MoveToEx(dc, c.x, c.y + half, nullptr);
  LineTo(dc, c.x + box, c.y + half);
  MoveToEx(dc, c.x + half, c.y, nullptr);
  LineTo(dc, c.x + half, c.y + box);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Where each touch lands with the new values: a small blue ring, joined to its cross's
// centre when it is off by more than the ring, so that the direction shows too.
void CWin32CalibrationScreen::DrawAccuracyMarks(HDC dc, const CCalibrationGeometry& geometry) {
  constexpr int ring = 5;
  const AccuracyReport& report = m_logic.Accuracy();
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 200));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // The null brush leaves the rings hollow, so the crosses beneath them stay visible.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  for (int i = 0; i < CCalibrationGeometry::TARGET_COUNT; ++i) {
    const ScreenPoint landed = report.m_corrected[static_cast<size_t>(i)];
    const ScreenPoint centre = geometry.Centre(i);
    // Ellipse leaves out its right and bottom edges, so the + 1 gives an 11 x 11 ring centred on
    // the landing point.
    Ellipse(dc, landed.x - ring, landed.y - ring, landed.x + ring + 1, landed.y + ring + 1);
    // The line is drawn only when the landing point lies outside the ring around the centre.
    if (CCalibrationAccuracy::Distance(landed, centre) > ring) {
      MoveToEx(dc, centre.x, centre.y, nullptr);
      LineTo(dc, landed.x, landed.y);
    }
  }
  // The old objects are selected back before the pen is deleted, so no pen is deleted while still
  // selected.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

}  // namespace kv
