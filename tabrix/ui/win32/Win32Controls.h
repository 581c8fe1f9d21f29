#pragma once
// Small settings of common controls that several views make the same way.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>

#include "tabrix/ui/TextContrast.h"

namespace kv::win32controls {

inline void SetUpTrackbar(HWND slider, int32_t min, int32_t max, int32_t line, int32_t page, int32_t ticks) {
  SendMessageW(slider, TBM_SETRANGE, FALSE, MAKELPARAM(min, max));
  SendMessageW(slider, TBM_SETLINESIZE, 0, line);
  SendMessageW(slider, TBM_SETPAGESIZE, 0, page);
  SendMessageW(slider, TBM_SETTICFREQ, static_cast<WPARAM>(ticks), 0);
}

// WM_CTLCOLORSTATIC of a read-only field whose text has a colour of the logic (0xRRGGBB):
// the colour moved just far enough from the field's face to be read. The brush to return.
inline INT_PTR ColourField(HDC dc, uint32_t rgb) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const uint32_t base = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
  const uint32_t shown = ReadableOn(rgb, base);
  SetTextColor(dc, RGB((shown >> 16) & 0xFF, (shown >> 8) & 0xFF, shown & 0xFF));
  SetBkColor(dc, face);
  return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
}

}  // namespace kv::win32controls
