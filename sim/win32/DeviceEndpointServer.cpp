// The Windows half of CDeviceEndpointServer: a message-mode named pipe with one instance,
// PipePath of the device's name. A second opener finds the instance taken (pipe busy), which
// the client reports as the sharing violation a device opened without sharing gives.
#include <windows.h>

#include <vector>

#include "common/SystemError.h"
#include "platform/win32/OverlappedWait.h"
#include "sim/DeviceEndpointServerLink.h"

namespace kv {

namespace {

constexpr int SEND_TIMEOUT_MS = 2000;
constexpr DWORD DRAIN_CHUNK = 4096;

// The one pipe instance and the events its waits use; the listener owns them.
struct PipeInstance {
  HANDLE m_hPipe = INVALID_HANDLE_VALUE;
  HANDLE m_hWake = nullptr;  // manual reset: set once, it ends every later wait too
  HANDLE m_hIo = nullptr;    // the server thread's reads and connects

  // One overlapped read, connect or write started with started; waits for it or the wake.
  uint32_t Finish(BOOL started, OVERLAPPED* ov, DWORD* bytes, HANDLE stop, int timeoutMs) const {
    return FinishOverlapped(m_hPipe, ov, started, started ? 0 : GetLastError(), stop, timeoutMs, bytes);
  }
  uint32_t Read(void* data, DWORD size, DWORD* bytes) const {
    OVERLAPPED ov{};
    ResetEvent(m_hIo);
    ov.hEvent = m_hIo;
    return Finish(ReadFile(m_hPipe, data, size, nullptr, &ov), &ov, bytes, m_hWake, -1);
  }
};

class CPipePeer final : public EndpointPeer {
 public:
  explicit CPipePeer(const PipeInstance& pipe) : m_pipe(pipe) {}
  ~CPipePeer() override { Hangup(); }

  // From any thread: an event of its own.
  uint32_t Send(std::span<const uint8_t> message) override {
    if (!m_bOpen) return ERROR_CODE_INVALID_HANDLE;
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!done) return GetLastError();
    OVERLAPPED ov{};
    ov.hEvent = done;
    BOOL started = WriteFile(m_pipe.m_hPipe, message.data(), static_cast<DWORD>(message.size()), nullptr, &ov);
    DWORD bytes = 0;
    uint32_t rc = m_pipe.Finish(started, &ov, &bytes, nullptr, SEND_TIMEOUT_MS);
    CloseHandle(done);
    return rc;
  }

  uint32_t Receive(std::span<uint8_t> buffer, size_t* length) override {
    DWORD n = 0;
    uint32_t rc = m_pipe.Read(buffer.data(), static_cast<DWORD>(buffer.size()), &n);
    *length = n;
    if (rc != ERROR_MORE_DATA) return rc;
    // Longer than any valid request: drain it.
    std::vector<uint8_t> rest(DRAIN_CHUNK);
    DWORD more = 0;
    uint32_t drained;
    do {
      drained = m_pipe.Read(rest.data(), DRAIN_CHUNK, &more);
    } while (drained == ERROR_MORE_DATA);
    return drained == ERROR_CODE_SUCCESS ? ERROR_CODE_MORE_DATA : drained;
  }

  void Hangup() override {
    if (m_bOpen) DisconnectNamedPipe(m_pipe.m_hPipe);  // the peer sees the hang-up at once
    m_bOpen = false;
  }

 private:
  const PipeInstance& m_pipe;
  bool m_bOpen = true;
};

class CPipeListener final : public EndpointListener {
 public:
  explicit CPipeListener(PipeInstance pipe) : m_pipe(pipe) {}
  ~CPipeListener() override {
    if (m_pipe.m_hPipe != INVALID_HANDLE_VALUE) CloseHandle(m_pipe.m_hPipe);
    if (m_pipe.m_hWake) CloseHandle(m_pipe.m_hWake);
    if (m_pipe.m_hIo) CloseHandle(m_pipe.m_hIo);
  }

  std::unique_ptr<EndpointPeer> Accept() override {
    OVERLAPPED ov{};
    ResetEvent(m_pipe.m_hIo);
    ov.hEvent = m_pipe.m_hIo;
    BOOL started = ConnectNamedPipe(m_pipe.m_hPipe, &ov);
    DWORD error = started ? 0 : GetLastError();
    DWORD bytes = 0;
    if (!started && error != ERROR_PIPE_CONNECTED &&
        FinishOverlapped(m_pipe.m_hPipe, &ov, FALSE, error, m_pipe.m_hWake, -1, &bytes) != ERROR_CODE_SUCCESS) {
      DisconnectNamedPipe(m_pipe.m_hPipe);
      return nullptr;
    }
    return std::make_unique<CPipePeer>(m_pipe);
  }

  void Wake() override { SetEvent(m_pipe.m_hWake); }

 private:
  PipeInstance m_pipe;
};

}  // namespace

std::string DeviceEndpointServerPath(const CPaths& paths, const std::string& windowsName) {
  return paths.PipePath(paths.DevicePath(windowsName));
}

uint32_t ListenDeviceEndpoint(const std::string& path, std::unique_ptr<EndpointListener>* listener) {
  PipeInstance pipe;
  pipe.m_hPipe = CreateNamedPipeA(path.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                  PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
  if (pipe.m_hPipe == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // A live server holds the name.
    return error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY ? ERROR_CODE_SHARING_VIOLATION : error;
  }
  pipe.m_hWake = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  pipe.m_hIo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  uint32_t error = pipe.m_hWake && pipe.m_hIo ? ERROR_CODE_SUCCESS : GetLastError();
  auto made = std::make_unique<CPipeListener>(pipe);  // closes what was made, also on failure
  if (error == ERROR_CODE_SUCCESS) *listener = std::move(made);
  return error;
}

}  // namespace kv
