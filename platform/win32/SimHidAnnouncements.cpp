/*
 * Finds the simulated HID devices by reading the NAME.dev announcement files and checking that
 * each announcing process still runs. It also builds the pipe paths that endpoints and control
 * channels are served on. PresentSimHidDevices lists the folder, keeps the valid names ending in
 * .dev and sorts them. It then parses each file and drops those whose owner is gone.
 */
#include "platform/win32/SimHidAnnouncements.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace kv {

namespace {

// Announcements are a few lines; anything longer is not one of ours.
constexpr size_t MAX_ANNOUNCEMENT = 4096;

bool ReadAnnouncement(const std::string& hidDir, std::string_view name, SimHidDescriptor* d) {
  std::ifstream in(SimHidDescriptorFile(hidDir, name), std::ios::binary);
  if (!in) return false;
  // Reads at most MAX_ANNOUNCEMENT bytes; a longer file is cut there and left to the parser.
  std::string text(MAX_ANNOUNCEMENT, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // gcount is the count actually read, so a short file leaves no trailing NULs in text.
  text.resize(static_cast<size_t>(in.gcount()));
  return ParseSimHidDescriptor(text, name, d);
}

}  // namespace

std::string SimHidPipePath(const CPaths& paths, std::string_view name) {
  // Example: name "pad1" gives PipePath("kvhid-pad1"), and its control pipe
  // PipePath("kvhid-pad1.ctl").
  return paths.PipePath("kvhid-" + std::string(name));
}

std::string SimHidControlPipeName(std::string_view name) { return "kvhid-" + std::string(name) + ".ctl"; }

std::string SimHidControlPipePath(const CPaths& paths, std::string_view name) {
  return paths.PipePath(SimHidControlPipeName(name));
}

bool SimHidOwnerAlive(uint32_t processId) {
  // Pid 0 means no announcement or an unreadable one, and counts as not running.
  if (processId == 0) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;  // alive, only not ours to ask
  DWORD code = 0;
  // A process that has ended can still be opened, but its exit code is no longer STILL_ACTIVE.
  const bool alive = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return alive;
}

uint32_t SimHidAnnouncedOwner(const std::string& hidDir, std::string_view name) {
  SimHidDescriptor d;
  return ReadAnnouncement(hidDir, name, &d) ? d.m_uOwnerPid : 0;
}

std::vector<SimHidDescriptor> PresentSimHidDevices(const std::string& hidDir) {
  std::vector<std::string> names;
  std::error_code ec;
  // An error opening or stepping through the folder ends the listing with what was found so far,
  // instead of throwing.
  for (auto it = std::filesystem::directory_iterator(hidDir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string file = it->path().filename().string();
    // The name must be longer than the suffix, so a file called ".dev" alone is skipped.
    if (file.size() <= 4 || file.compare(file.size() - 4, 4, ".dev") != 0) continue;
    std::string name = file.substr(0, file.size() - 4);
    if (IsValidSimHidName(name)) names.push_back(std::move(name));
  }
  // Sorting fixes the enumeration order, since directory order is not defined.
  std::sort(names.begin(), names.end());
  std::vector<SimHidDescriptor> devices;
  for (const auto& name : names) {
    SimHidDescriptor d;
    if (!ReadAnnouncement(hidDir, name, &d)) continue;  // removed meanwhile, or damaged
    if (!SimHidOwnerAlive(d.m_uOwnerPid)) continue;      // left behind by a killed stand-in
    devices.push_back(std::move(d));
  }
  return devices;
}

}  // namespace kv
