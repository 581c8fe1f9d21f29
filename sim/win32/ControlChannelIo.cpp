// The control channel on Windows: the stand-in's pipe, one client at a time.
#include "sim/ControlChannelIo.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

#include "common/SystemError.h"
#include "platform/win32/OverlappedWait.h"

namespace kv {

namespace {

// The prefix is matched case-insensitively, byte by byte, and the path must be strictly longer
// than it: "\\.\Pipe\kv.ctl" passes, while the bare prefix "\\.\pipe\" fails because the sizes are
// equal.
bool IsPipePath(const std::string& path) {
  static const std::string prefix = "\\\\.\\pipe\\";
  return path.size() > prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), path.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// Owns the pipe and the event and closes both in the destructor; copying is deleted so each handle
// is closed exactly once.
class CPipeControlIo : public CControlChannelIo {
 public:
  CPipeControlIo(HANDLE pipe, HANDLE io) : m_hPipe(pipe), m_hIo(io) {}
  ~CPipeControlIo() override {
    CloseHandle(m_hPipe);
    CloseHandle(m_hIo);
  }
  CPipeControlIo(const CPipeControlIo&) = delete;
  CPipeControlIo& operator=(const CPipeControlIo&) = delete;

  // The event is reset before the write so a signal left from an earlier call cannot pass for this
  // completion. A short write counts as failure, and wait false passes a zero time-out.
  bool Send(const std::string& bytes, bool wait) override {
    OVERLAPPED ov{};
    ResetEvent(m_hIo);
    ov.hEvent = m_hIo;
    BOOL started = WriteFile(m_hPipe, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &ov);
    DWORD written = 0;
    uint32_t rc = FinishOverlapped(m_hPipe, &ov, started, started ? 0 : GetLastError(), nullptr,
                                   wait ? -1 : 0, &written);
    return rc == ERROR_CODE_SUCCESS && written == bytes.size();
  }

  // The count is zeroed first, so a time-out or a closed channel leaves 0. A time-out maps to
  // TIMEOUT; any other failure, or a read of zero bytes, maps to CLOSED.
  Received Receive(char* buffer, size_t capacity, int timeoutMs, size_t* count) override {
    *count = 0;
    OVERLAPPED ov{};
    ResetEvent(m_hIo);
    ov.hEvent = m_hIo;
    BOOL started = ReadFile(m_hPipe, buffer, static_cast<DWORD>(capacity), nullptr, &ov);
    DWORD read = 0;
    uint32_t rc = FinishOverlapped(m_hPipe, &ov, started, started ? 0 : GetLastError(), nullptr,
                                   timeoutMs, &read);
    if (rc == ERROR_CODE_TIMEOUT) return Received::TIMEOUT;
    if (rc != ERROR_CODE_SUCCESS || read == 0) return Received::CLOSED;
    *count = read;
    return Received::DATA;
  }

  // A pipe has no half-close; the stand-in sees the end when the handle closes.
  void ShutdownWrite() override {}

 private:
  HANDLE m_hPipe;
  HANDLE m_hIo;
};

}  // namespace

std::unique_ptr<CControlChannelIo> CControlChannelIo::Connect(const std::string& path, int timeoutMs,
                                                              uint32_t* error) {
  // Anything but a pipe would be a file that the command lines get written into.
  if (!IsPipePath(path)) {
    *error = ERROR_CODE_INVALID_PARAMETER;
    return nullptr;
  }
  HANDLE pipe = INVALID_HANDLE_VALUE;
  // At most two opens: the second is tried only after ERROR_PIPE_BUSY and a WaitNamedPipeA that
  // succeeds within timeoutMs. Any other error ends the loop with *error already set.
  for (int attempt = 0; attempt < 2 && pipe == INVALID_HANDLE_VALUE; ++attempt) {
    pipe = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) break;
    *error = GetLastError();
    // Another client holds the one instance: wait for it once.
    if (*error != ERROR_PIPE_BUSY || !WaitNamedPipeA(path.c_str(), static_cast<DWORD>(timeoutMs))) break;
  }
  if (pipe == INVALID_HANDLE_VALUE) {
    // A missing pipe is reported as ERROR_CODE_FILE_NOT_FOUND, so callers see one code for it.
    if (*error == ERROR_PATH_NOT_FOUND) *error = ERROR_CODE_FILE_NOT_FOUND;
    return nullptr;
  }
  // Manual reset and initially unset; Send and Receive reset it before each operation.
  HANDLE io = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!io) {
    *error = GetLastError();
    // The pipe is closed here, because no object exists yet to own it.
    CloseHandle(pipe);
    return nullptr;
  }
  *error = ERROR_CODE_SUCCESS;
  return std::make_unique<CPipeControlIo>(pipe, io);
}

}  // namespace kv
