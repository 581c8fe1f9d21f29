#include "platform/win32/SimHidPipeBus.h"

#include <windows.h>

#include <cctype>

#include "common/SystemError.h"
#include "platform/posix/SimHidFrame.h"
#include "platform/win32/OverlappedWait.h"
#include "platform/win32/SimHidAnnouncements.h"
#include "platform/win32/SimHidPipeHandle.h"

namespace kv {

namespace {

bool SamePathIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The device greets every handle once it has taken it in (SimHidFrame.h).
bool AwaitHello(HANDLE pipe, int timeoutMs) {
  HANDLE io = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!io) return false;
  uint8_t frame[SIM_HID_MAX_FRAME + 1];
  OVERLAPPED ov{};
  ov.hEvent = io;
  BOOL started = ReadFile(pipe, frame, sizeof frame, nullptr, &ov);
  DWORD n = 0;
  uint32_t rc = FinishOverlapped(pipe, &ov, started, started ? 0 : GetLastError(), nullptr, timeoutMs, &n);
  CloseHandle(io);
  return rc == ERROR_CODE_SUCCESS && n == 1 && frame[0] == SIM_HID_HELLO;
}

}  // namespace

CSimHidPipeBus::CSimHidPipeBus(const CPaths& paths, int featureTimeoutMs)
    : m_paths(paths), m_iFeatureTimeoutMs(featureTimeoutMs) {}

uint32_t CSimHidPipeBus::EnumerateInterface(uint32_t index, std::string* path) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (index == 0 || !m_bHaveSnapshot) {
    m_snapshot = PresentSimHidDevices(m_paths.HidDir());
    m_bHaveSnapshot = true;
  }
  if (index >= m_snapshot.size()) return ERROR_CODE_NO_MORE_ITEMS;
  *path = m_snapshot[index].m_sPath;
  return ERROR_CODE_SUCCESS;
}

uint32_t CSimHidPipeBus::Open(const std::string& path, bool /*overlapped*/, std::unique_ptr<HidDevice>* device) {
  device->reset();
  // A path of the current snapshot is opened from it (a device gone since then refuses
  // the connect); any other path is looked up afresh.
  std::vector<SimHidDescriptor> devices;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& d : m_snapshot)
      if (SamePathIgnoringCase(d.m_sPath, path)) devices.push_back(d);
  }
  if (devices.empty()) devices = PresentSimHidDevices(m_paths.HidDir());
  for (const auto& d : devices) {
    if (!SamePathIgnoringCase(d.m_sPath, path)) continue;
    if (!d.m_bOpenable) return ERROR_CODE_ACCESS_DENIED;
    return Connect(d, device);
  }
  return ERROR_CODE_FILE_NOT_FOUND;
}

uint32_t CSimHidPipeBus::Connect(const SimHidDescriptor& d, std::unique_ptr<HidDevice>* device) {
  const std::string pipePath = SimHidPipePath(m_paths, d.m_sName);
  HANDLE pipe = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 2; ++attempt) {
    pipe = CreateFileA(pipePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) break;
    // Every instance taken: the device makes the next one as it takes a handle in.
    if (GetLastError() != ERROR_PIPE_BUSY ||
        !WaitNamedPipeA(pipePath.c_str(), static_cast<DWORD>(m_iFeatureTimeoutMs)))
      break;
  }
  // Unplugged between enumeration and open.
  if (pipe == INVALID_HANDLE_VALUE) return ERROR_CODE_FILE_NOT_FOUND;
  DWORD mode = PIPE_READMODE_MESSAGE;
  if (!SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr) || !AwaitHello(pipe, m_iFeatureTimeoutMs)) {
    CloseHandle(pipe);
    return ERROR_CODE_FILE_NOT_FOUND;  // not a device endpoint, or one that hangs
  }
  *device = std::make_unique<CSimHidPipeHandle>(pipe, d, m_iFeatureTimeoutMs);
  return ERROR_CODE_SUCCESS;
}

}  // namespace kv
