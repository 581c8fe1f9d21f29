#include <algorithm>

#include "platform/win32/Win32WindowSystem.h"
#include "resources/StringTable.h"
#include "tabrix/app/TrayMenu.h"
#include "tools/kavroctl/TrayLogRequest.h"

namespace kv {

namespace {

// The first string of the main window's class and name, per name set (the driver mode in
// the tray program's ini picks one); language modules never replace these.
constexpr uint32_t kMainNames[] = {60136, 60140};

}  // namespace

// Only the tray program's main window takes the command: a WM_COMMAND of the menu's id in
// one of its dialogs would press the control that has the same id.
bool CTrayLogRequest::PostSave(uint32_t pid) {
  CWin32WindowSystem windows;
  if (!windows.Available()) return false;
  const CStringTable strings = CStringTable::BuiltIn("tabrix");
  const std::vector<WindowId> own = windows.WindowsOfProcess(pid);
  for (uint32_t first : kMainNames) {
    const std::string className = strings.Get(first), name = strings.Get(first + 1);
    const WindowId main = windows.FindWindow(&className, &name);
    if (main != 0 && std::find(own.begin(), own.end(), main) != own.end())
      return windows.PostMessage(main, WINDOW_MESSAGE_COMMAND, CTrayMenu::ID_RESOLUTION, 0);
  }
  return false;
}

}  // namespace kv
