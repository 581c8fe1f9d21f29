/*
 * Windows half of PostSave: posts through the Win32 window system, false when it is unavailable.
 */
#include "platform/win32/Win32WindowSystem.h"
#include "tools/kavroctl/TrayLogRequest.h"

namespace kv {

bool CTrayLogRequest::PostSave(uint32_t pid) {
  CWin32WindowSystem windows;
  return windows.Available() && PostSave(windows, pid);
}

}  // namespace kv
