/*
 * Paints an owner-drawn button from its WM_DRAWITEM data: the face in its normal or pressed
 * colour, a raised or sunken edge, centred single-line text, and a focus rectangle.
 */
#include "optrim/ui/win32/Win32MyColorButton.h"

#include <string>

namespace kv {

void CWin32MyColorButton::Draw(const DRAWITEMSTRUCT& item, HFONT font) const {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  // Ref turns 0xRRGGBB into a COLORREF; for example, 0x969696 becomes RGB(150, 150, 150).
  HBRUSH face = CreateSolidBrush(Ref(pressed ? m_uPressed : m_uFace));
  FillRect(dc, &r, face);
  DeleteObject(face);
  DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  wchar_t text[256] = {};
  GetWindowTextW(item.hwndItem, text, 255);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, Ref(m_uText));
  RECT t = r;
  // Pressed text shifts one pixel right and down.
  if (pressed) OffsetRect(&t, 1, 1);
  DrawTextW(dc, text, -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (old) SelectObject(dc, old);
  if (item.itemState & ODS_FOCUS) {
    RECT f = r;
    InflateRect(&f, -4, -4);
    DrawFocusRect(dc, &f);
  }
}

}  // namespace kv
