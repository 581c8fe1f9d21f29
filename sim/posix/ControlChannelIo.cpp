// The control channel on posix: a Unix stream socket.
#include "sim/ControlChannelIo.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/SystemError.h"
#include "platform/posix/ErrnoToSystemError.h"
#include "platform/posix/UniqueFd.h"

namespace kv {

namespace {

// Owns a connected Unix stream socket and moves control bytes over it.
class CSocketControlIo : public CControlChannelIo {
 public:
  explicit CSocketControlIo(CUniqueFd fd) : m_fd(std::move(fd)) {}

  bool Send(const std::string& bytes, bool wait) override {
    // MSG_NOSIGNAL turns a closed peer into a send error instead of SIGPIPE.
    const int flags = MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT);
    size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n = send(m_fd.Get(), bytes.data() + sent, bytes.size() - sent, flags);
      if (n < 0 && errno == EINTR) continue;
      // Without waiting, a partial send counts as failure, so the bytes go out whole or the call
      // reports false.
      if (n <= 0 || (!wait && static_cast<size_t>(n) < bytes.size())) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }

  Received Receive(char* buffer, size_t capacity, int timeoutMs, size_t* count) override {
    *count = 0;
    pollfd p{m_fd.Get(), POLLIN, 0};
    int ready;
    // Retries poll when a signal interrupts it; a 0 result means the timeout passed with nothing
    // to read.
    while ((ready = poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    if (ready == 0) return Received::TIMEOUT;
    ssize_t n;
    while ((n = recv(m_fd.Get(), buffer, capacity, 0)) < 0 && errno == EINTR) {
    }
    // A zero-byte read is the peer closing its end; read errors are reported the same way.
    if (n <= 0) return Received::CLOSED;
    *count = static_cast<size_t>(n);
    return Received::DATA;
  }

  // Half-closes the socket: the peer sees end of data while replies can still be read.
  void ShutdownWrite() override { shutdown(m_fd.Get(), SHUT_WR); }

 private:
  CUniqueFd m_fd;
};

}  // namespace

std::unique_ptr<CControlChannelIo> CControlChannelIo::Connect(const std::string& path, int,
                                                              uint32_t* error) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path plus its terminating NUL must fit sun_path, and an empty path is refused.
  if (path.empty() || path.size() >= sizeof addr.sun_path) {
    *error = ERROR_CODE_INVALID_PARAMETER;
    return nullptr;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  // SOCK_CLOEXEC keeps the descriptor out of child processes.
  CUniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) {
    *error = ErrnoToSystemError(errno);
    return nullptr;
  }
  // A socket file that nobody listens on is a stand-in that is gone: not there.
  if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    *error = ErrnoToSystemError(errno, ErrnoCall::DEVICE_CONNECT);
    return nullptr;
  }
  *error = ERROR_CODE_SUCCESS;
  return std::make_unique<CSocketControlIo>(std::move(fd));
}

}  // namespace kv
