/*
 * Helpers that put UTF-8 texts into dialog controls and resize controls and dialogs so the texts
 * fit. Measure draws nothing: it only asks DrawTextW for the size in the control's own font.
 * FitWidth, GrowDialog and MoveControl build on Measure and ControlRect.
 */
#include "tabrix/calibration/win32/Win32DialogText.h"

#include "platform/win32/Utf8Text.h"

namespace kv {

void CWin32DialogText::Set(HWND dialog, int control, const std::string& text) {
  SetWindowTextUtf8(GetDlgItem(dialog, control), text);
}

void CWin32DialogText::Set(HWND dialog, int control, const CStringTable& strings, uint32_t id) {
  Set(dialog, control, strings.Get(id));
}

SIZE CWin32DialogText::Measure(HWND control, const std::string& text, int wrapWidth) {
  SIZE size{0, 0};
  HDC dc = GetDC(control);
  if (!dc) return size;
  auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
  // A control with no font set returns null for WM_GETFONT, and the DC's default font is measured
  // instead.
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  RECT r{0, 0, wrapWidth > 0 ? wrapWidth : 0, 0};
  // With DT_CALCRECT and DT_WORDBREAK the width stays and only the bottom is set. With no width,
  // the text is measured on a single line.
  UINT flags = DT_CALCRECT | DT_NOPREFIX | (wrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
  // Buttons show "&" as the underline of the next letter; it takes no room of its own.
  if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
    flags &= ~static_cast<UINT>(DT_NOPREFIX);
  const std::wstring wide = Widen(text);
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, flags);
  if (old) SelectObject(dc, old);
  ReleaseDC(control, dc);
  size.cx = r.right - r.left;
  size.cy = r.bottom - r.top;
  return size;
}

RECT CWin32DialogText::ControlRect(HWND dialog, int control) {
  RECT r{0, 0, 0, 0};
  HWND item = GetDlgItem(dialog, control);
  if (!item) return r;
  GetWindowRect(item, &r);
  // Two points, top-left and bottom-right, turned from screen coordinates into the dialog's client
  // coordinates.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void CWin32DialogText::FitWidth(HWND dialog, int control, int padding) {
  HWND item = GetDlgItem(dialog, control);
  if (!item) return;
  const SIZE needed = Measure(item, WindowTextUtf8(item, GetWindowTextLengthW(item)));
  RECT r = ControlRect(dialog, control);
  const int width = needed.cx + padding;
  if (width <= r.right - r.left) return;
  SetWindowPos(item, nullptr, 0, 0, width, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client;
  GetClientRect(dialog, &client);
  // For example, a control at left 200, widened to 90 with padding 16, in a client 300 wide gives
  // 200 + 90 + 16 - 300 = 6, so the dialog grows by 6.
  const int overflow = r.left + width + padding - client.right;
  if (overflow > 0) GrowDialog(dialog, overflow, 0);
}

void CWin32DialogText::GrowDialog(HWND dialog, int dx, int dy) {
  RECT r;
  GetWindowRect(dialog, &r);
  SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left + dx, r.bottom - r.top + dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWin32DialogText::MoveControl(HWND dialog, int control, int dx, int dy) {
  HWND item = GetDlgItem(dialog, control);
  if (!item) return;
  const RECT r = ControlRect(dialog, control);
  SetWindowPos(item, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace kv
