#include "tools/kavroctl/TrayLogRequest.h"

#include <algorithm>
#include <cstdio>

#include "platform/NamedMutex.h"
#include "resources/StringTable.h"
#include "tabrix/app/TrayMenu.h"
#include "tabrix/app/SettingsStore.h"
#include "tabrix/driverlink/DriverSharedData.h"
#include "tools/kavroctl/NoSystemParameters.h"
#include "tools/kavroctl/StatusReport.h"

namespace kv {

namespace {

// The file's bytes from `from` on; *size gets its whole size (0 when it is missing).
std::string ReadFrom(const std::string& path, long from, long* size) {
  *size = 0;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  std::string text;
  if (std::fseek(f, 0, SEEK_END) == 0) *size = std::ftell(f);
  if (*size > from && std::fseek(f, from, SEEK_SET) == 0) {
    text.resize(static_cast<size_t>(*size - from));
    text.resize(std::fread(text.data(), 1, text.size(), f));
  }
  std::fclose(f);
  return text;
}

// The first string of the main window's class and name, per name set (the driver mode in
// the tray program's ini picks one); language modules never replace these.
constexpr uint32_t kMainNames[] = {60136, 60140};

}  // namespace

// Only the main window takes the command: a WM_COMMAND of the menu's id in one of the
// program's dialogs would press the control that has the same id.
bool CTrayLogRequest::PostSave(WindowSystem& windows, uint32_t pid) {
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

CTrayLogRequest::Result CTrayLogRequest::Run(CtlSystem& system, std::string* text) {
  if (!CNamedMutex::Exists(system.m_paths, CStatusReport::INSTANCE_MUTEX)) {
    *text = "The tray program (tabrix) is not running, so there is no memory log.";
    return Result::NO_TRAY;
  }
  CNoSystemParameters parameters;
  SettingsStore settings(system.m_registry, parameters);
  const std::string file = settings.GetLogFileName();
  if (file.empty()) {
    *text = "The tray program keeps no memory log: the setting LogFileName is empty.";
    return Result::LOG_OFF;
  }
  DriverSharedData shared;
  const uint32_t pid = shared.Open(system.m_paths) == 0 ? shared.ProcessId() : 0;
  long before = 0;
  ReadFrom(file, 0, &before);
  if (pid == 0 || !PostSave(pid)) {
    *text = "The tray program's window cannot be reached (no display, or not from this session).";
    return Result::NO_WINDOW;
  }
  // The program saves from its message loop: wait until the file has grown.
  const uint32_t start = system.m_clock.TickCount();
  for (;;) {
    long now = 0;
    std::string added = ReadFrom(file, before, &now);
    if (now > before) {
      *text = std::move(added);
      return Result::SAVED;
    }
    if (system.m_clock.TickCount() - start >= WAIT_MS) break;
    system.m_clock.Sleep(20);
  }
  *text = "The tray program did not save its memory log to " + file + " within 5 seconds.";
  return Result::NOT_SAVED;
}

}  // namespace kv
