/*
 * POSIX half of PostSave: finds the tray window over X11, false without a display.
 */
#include "platform/x11/X11WindowSystem.h"
#include "tools/kavroctl/TrayLogRequest.h"

namespace kv {

bool CTrayLogRequest::PostSave(uint32_t pid) {
  CX11WindowSystem windows;
  return windows.Available() && PostSave(windows, pid);
}

}  // namespace kv
