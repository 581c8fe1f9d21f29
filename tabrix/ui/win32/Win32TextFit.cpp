/*
 * Widens static labels, check boxes and radio buttons whose text, measured in the control's own
 * font, is wider than the control. Fit walks the dialog's children in window order. Fittable picks
 * them by class and style, WrapsInside skips tall labels whose word-wrapped text already fits, and
 * NeededWidth gives the width wanted. RoomTo caps each new right edge at the next visible control
 * on the same band, and at the margin unless the dialog may grow. When it may grow, the dialog's
 * window is widened by however far the farthest control passed the margin.
 */
#include "tabrix/ui/win32/Win32TextFit.h"

#include <algorithm>
#include <string>

namespace kv {

namespace {
// Room a check box or radio button needs for its box, and a push button for its edges.
constexpr int CHECK_ROOM = 20, BUTTON_ROOM = 12;

// The buffer is zeroed and the copy is limited to 31 characters, so a failed call still gives a
// terminated, empty name.
std::wstring ClassOf(HWND control) {
  wchar_t name[32] = {};
  GetClassNameW(control, name, 31);
  return name;
}

// Declared ahead because RoomTo measures its neighbours with it.
RECT RectIn(HWND parent, HWND control);

// The left edge of the nearest visible control to the right of r on the same band; a
// label never grows over its neighbour. `none` when there is none.
LONG RoomTo(HWND dialog, HWND self, const RECT& r, LONG none) {
  LONG limit = none;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (c == self || !IsWindowVisible(c)) continue;
    const RECT o = RectIn(dialog, c);
    // A neighbour counts when it starts at or right of r's right edge (one pixel of overlap
    // allowed) and shares some height with r; the limit stops 2 pixels short of it, e.g. a
    // neighbour at left 150 gives 148.
    if (o.left >= r.right - 1 && o.top < r.bottom && o.bottom > r.top) limit = std::min(limit, o.left - 2);
  }
  return limit;
}

// Turns screen coordinates into the parent's client coordinates by passing the rectangle's two
// corners as two POINTs.
RECT RectIn(HWND parent, HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}
}  // namespace

bool CWin32TextFit::WrapsInside(HWND control) {
  // A label of several lines' height wraps its words: it fits when the wrapped text does.
  if (_wcsicmp(ClassOf(control).c_str(), L"Static") != 0) return false;
  const int length = GetWindowTextLengthW(control);
  // With no text the buffer holds one character, the read returns 0 and the text ends up empty.
  std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), length + 1)));
  RECT bounds;
  GetClientRect(control, &bounds);
  HDC dc = GetDC(control);
  // The control's own font is selected so the measurement matches what it draws; the old object is
  // put back before the DC is released.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  RECT r{0, 0, bounds.right, 0};
  DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  // Example: with tmHeight 16, a label 40 pixels tall counts as several lines (40 >= 32); if the
  // wrapped text needs 48 it does not fit, so false is returned and Fit widens it.
  return bounds.bottom >= 2 * metrics.tmHeight && r.bottom <= bounds.bottom && r.right <= bounds.right;
}

bool CWin32TextFit::Fittable(HWND control) {
  const std::wstring name = ClassOf(control);
  const LONG style = GetWindowLongW(control, GWL_STYLE);
  if (_wcsicmp(name.c_str(), L"Static") == 0) {
    const LONG type = style & SS_TYPEMASK;
    // Only the plain text alignments qualify, so icon, bitmap and frame statics are never resized.
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_LEFTNOWORDWRAP;
  }
  // Push buttons stand in rows whose neighbours would be covered; only boxes grow.
  if (_wcsicmp(name.c_str(), L"Button") != 0) return false;
  const LONG type = style & BS_TYPEMASK;
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
         type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE;
}

int CWin32TextFit::NeededWidth(HWND control) {
  const int length = GetWindowTextLengthW(control);
  if (length <= 0) return 0;
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), length + 1)));
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  // The widest line; a label of several lines breaks where its text does.
  int widest = 0;
  size_t start = 0;
  // Each piece between newlines is measured alone; the test uses <= so the piece after the last
  // newline is measured too. "ab\ncd" measures "ab" (0 to 2), then "cd" (3 to 5), then start 6
  // ends the loop.
  while (start <= text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str() + start, static_cast<int>(end - start), &r, DT_CALCRECT | DT_SINGLELINE);
    widest = std::max(widest, static_cast<int>(r.right));
    start = end + 1;
  }
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  const std::wstring name = ClassOf(control);
  if (_wcsicmp(name.c_str(), L"Button") != 0) return widest;
  const LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
  const bool box = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                   type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE;
  // Box-type buttons get CHECK_ROOM for the box, other buttons get BUTTON_ROOM for their edges,
  // and statics return just the text width.
  return widest + (box ? CHECK_ROOM : BUTTON_ROOM);
}

void CWin32TextFit::Fit(HWND dialog, bool growDialog) {
  RECT client;
  GetClientRect(dialog, &client);
  // Starting at the margin line means the dialog only grows when some control passes it.
  int rightmost = client.right - MARGIN;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!Fittable(c) || WrapsInside(c)) continue;
    RECT r = RectIn(dialog, c);
    const int need = NeededWidth(c) - (r.right - r.left);
    if (need <= 0) continue;
    const bool centred = _wcsicmp(ClassOf(c).c_str(), L"Static") == 0 &&
                         (GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_CENTER;
    // A centred label moves left by half its shortfall, never past 0: width 80 needing 120 gives
    // need 40, so it moves 20 left and then reaches 20 further right.
    if (centred) r.left = std::max(0L, r.left - need / 2);
    // A dialog that may grow puts no limit beyond the neighbours; otherwise the margin bounds the
    // new right edge.
    const LONG edge = growDialog ? LONG_MAX : client.right - MARGIN;
    r.right = std::min<LONG>(r.left + NeededWidth(c), RoomTo(dialog, c, r, edge));
    rightmost = std::max<int>(rightmost, r.right);
    SetWindowPos(c, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (!growDialog || rightmost <= client.right - MARGIN) return;
  RECT window;
  GetWindowRect(dialog, &window);
  // The client shortfall is added to the outer window size, which keeps the borders as they are:
  // rightmost 320 against client right 300 grows the window by 320 + 7 - 300 = 27.
  const int grow = rightmost + MARGIN - client.right;
  SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + grow, window.bottom - window.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace kv
