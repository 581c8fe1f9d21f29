/*
 * Builds one pointer sample from the cursor position and three mouse buttons; a failed
 * GetCursorPos leaves the sample's coordinates as PointerSample initialises them.
 */
#include "tabrix/ui/win32/Win32PointerSource.h"

#include <windows.h>

namespace kv {

bool CWin32PointerSource::Down(int key) const {
  if ((GetKeyState(key) & 0x8000) != 0) return true;
  // Below OS_NT4 any nonzero GetAsyncKeyState result counts as down, not only its high bit.
  return m_iOsType < OS_NT4 && GetAsyncKeyState(key) != 0;
}

PointerSample CWin32PointerSource::Sample() {
  PointerSample sample;
  POINT p{};
  if (GetCursorPos(&p)) {
    sample.m_iX = p.x;
    sample.m_iY = p.y;
  }
  sample.m_bLeft = Down(VK_LBUTTON);
  sample.m_bRight = Down(VK_RBUTTON);
  sample.m_bMiddle = Down(VK_MBUTTON);
  return sample;
}

}  // namespace kv
