/*
 * Takes the primary screen's size from the Windows system metrics, giving 0 for any dimension that
 * comes back zero or negative.
 */
#include "tools/kavroctl/CtlScreen.h"

#include <windows.h>

namespace kv {

void CCtlScreen::PrimaryScreenSize(uint32_t* width, uint32_t* height) {
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  *width = cx > 0 ? static_cast<uint32_t>(cx) : 0;
  *height = cy > 0 ? static_cast<uint32_t>(cy) : 0;
}

}  // namespace kv
