// The Windows half of CDeviceEndpointIo: the endpoint is a message-mode named pipe,
// PipePath of the device's name, with a single instance: one message per request or answer,
// as on the posix socket.
#include <windows.h>

#include <vector>

#include "common/SystemError.h"
#include "platform/DeviceEndpointLink.h"
#include "platform/win32/OverlappedWait.h"

namespace kv {

namespace {

constexpr DWORD REOPEN_WAIT_MS = 250;
constexpr DWORD DRAIN_CHUNK = 4096;

// One overlapped transfer on the pipe with an event of its own; a set stop event ends it.
uint32_t Transfer(HANDLE pipe, bool write, void* data, DWORD size, int timeoutMs, DWORD* bytes, HANDLE stop) {
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!done) return GetLastError();
  OVERLAPPED ov{};
  ov.hEvent = done;
  BOOL started = write ? WriteFile(pipe, data, size, nullptr, &ov) : ReadFile(pipe, data, size, nullptr, &ov);
  uint32_t rc = FinishOverlapped(pipe, &ov, started, started ? 0 : GetLastError(), stop, timeoutMs, bytes);
  CloseHandle(done);
  return rc;
}

class CPipeLink final : public DeviceEndpointLink {
 public:
  CPipeLink(HANDLE pipe, int sendTimeoutMs)
      : m_hPipe(pipe), m_hClosing(CreateEventA(nullptr, TRUE, FALSE, nullptr)), m_iSendTimeoutMs(sendTimeoutMs) {}

  ~CPipeLink() override {
    CloseHandle(m_hPipe);
    if (m_hClosing) CloseHandle(m_hClosing);
  }

  uint32_t Send(std::span<const uint8_t> message) override {
    DWORD written = 0;
    uint32_t rc = Transfer(m_hPipe, true, const_cast<uint8_t*>(message.data()), static_cast<DWORD>(message.size()),
                           m_iSendTimeoutMs, &written, nullptr);
    if (rc == ERROR_CODE_SUCCESS && written != message.size()) return ERROR_CODE_GEN_FAILURE;
    if (rc == ERROR_BROKEN_PIPE || rc == ERROR_NO_DATA) return ERROR_CODE_DEVICE_NOT_CONNECTED;
    return rc;
  }

  uint32_t Receive(std::span<uint8_t> buffer, int timeoutMs, size_t* length) override {
    DWORD n = 0;
    uint32_t rc = Transfer(m_hPipe, false, buffer.data(), static_cast<DWORD>(buffer.size()), timeoutMs, &n, m_hClosing);
    *length = rc == ERROR_CODE_SUCCESS || rc == ERROR_MORE_DATA ? n : 0;
    if (rc == ERROR_BROKEN_PIPE) return ERROR_CODE_SUCCESS;  // the hang-up, as on a socket
    if (rc != ERROR_MORE_DATA) return rc;
    // Longer than the caller takes: drain the rest of the message.
    std::vector<uint8_t> rest(DRAIN_CHUNK);
    DWORD more = 0;
    while (Transfer(m_hPipe, false, rest.data(), DRAIN_CHUNK, -1, &more, m_hClosing) == ERROR_MORE_DATA) {
    }
    return ERROR_CODE_MORE_DATA;
  }

  void Interrupt() override {
    // Stays set: it ends the read in flight and any read started after this.
    SetEvent(m_hClosing);
    CancelIoEx(m_hPipe, nullptr);  // a stuck write too
  }

 private:
  HANDLE m_hPipe;
  HANDLE m_hClosing;  // manual reset, set once by Interrupt
  int m_iSendTimeoutMs;
};

HANDLE OpenPipe(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                     nullptr);
}

}  // namespace

uint32_t ConnectDeviceEndpoint(const CPaths& paths, const std::string& windowsName, int sendTimeoutMs,
                               std::unique_ptr<DeviceEndpointLink>* link) {
  if (windowsName.empty()) return ERROR_CODE_FILE_NOT_FOUND;
  const std::string path = paths.PipePath(paths.DevicePath(windowsName));
  HANDLE pipe = OpenPipe(path);
  // A handle closed just now leaves the instance busy until the stand-in listens again,
  // where a device would be free at once: give it that moment before calling it taken.
  DWORD error = pipe == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (error == ERROR_PIPE_BUSY && WaitNamedPipeA(path.c_str(), REOPEN_WAIT_MS)) {
    pipe = OpenPipe(path);
    if (pipe == INVALID_HANDLE_VALUE) error = GetLastError();
  }
  if (pipe == INVALID_HANDLE_VALUE) {
    // The one instance is taken: another handle has the device open.
    return error == ERROR_PIPE_BUSY ? ERROR_CODE_SHARING_VIOLATION : error;
  }
  DWORD mode = PIPE_READMODE_MESSAGE;
  if (!SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr)) {
    error = GetLastError();
    CloseHandle(pipe);
    return error;
  }
  auto made = std::make_unique<CPipeLink>(pipe, sendTimeoutMs);
  *link = std::move(made);
  return ERROR_CODE_SUCCESS;
}

}  // namespace kv
