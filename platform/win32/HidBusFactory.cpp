// The HID backends of the Windows build: KV_HID=sim selects the simulated bus of the
// stand-ins (named pipes), anything else (or unset) the system's HID class.
#include <cstdlib>
#include <cstring>

#include "platform/DeviceWatch.h"
#include "platform/HidBus.h"
#include "platform/win32/SetupDiHidBus.h"
#include "platform/win32/SimHidFolderWatch.h"
#include "platform/win32/SimHidPipeBus.h"
#include "platform/win32/Win32DeviceWatch.h"

namespace kv {

namespace {

bool Simulated() {
  const char* which = std::getenv("KV_HID");
  return which && std::strcmp(which, "sim") == 0;
}

}  // namespace

std::unique_ptr<HidBus> CreateHidBus(const CPaths& paths) {
  if (Simulated()) return std::make_unique<CSimHidPipeBus>(paths);
  return std::make_unique<CSetupDiHidBus>();
}

// The system's watch is a window of the calling thread: call it on the interface thread.
std::unique_ptr<DeviceWatch> CreateDeviceWatch(const CPaths& paths) {
  if (Simulated()) return std::make_unique<CSimHidFolderWatch>(paths.HidDir());
  return std::make_unique<CWin32DeviceWatch>();
}

}  // namespace kv
