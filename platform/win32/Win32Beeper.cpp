#include "platform/win32/Win32Beeper.h"

#include <windows.h>

namespace kv {

void CWin32Beeper::Beep(uint32_t type) {
  // Anything but the icon sounds plays the simple beep.
  const UINT sound = (type & ~0xF0u) == 0 && type <= MB_ICONASTERISK ? type : 0xFFFFFFFF;
  MessageBeep(sound);
}

}  // namespace kv
