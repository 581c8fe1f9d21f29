#include "platform/x11/X11WindowSystem.h"
#include "tabrix/app/TrayMenu.h"
#include "tools/kavroctl/TrayLogRequest.h"

namespace kv {

bool CTrayLogRequest::PostSave(uint32_t pid) {
  CX11WindowSystem windows;
  if (!windows.Available()) return false;
  bool posted = false;
  for (WindowId window : windows.WindowsOfProcess(pid))
    posted = windows.PostMessage(window, WINDOW_MESSAGE_COMMAND, CTrayMenu::ID_RESOLUTION, 0) || posted;
  return posted;
}

}  // namespace kv
