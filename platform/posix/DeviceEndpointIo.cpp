// The posix half of CDeviceEndpointIo: the endpoint is a SOCK_SEQPACKET Unix socket at
// CPaths::DevicePath of the device's name, one message per request or answer.
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "common/SystemError.h"
#include "platform/DeviceEndpointLink.h"
#include "platform/posix/ErrnoToSystemError.h"
#include "platform/posix/LocalSocket.h"
#include "platform/posix/UniqueFd.h"

namespace kv {

namespace {

class CSocketLink final : public DeviceEndpointLink {
 public:
  explicit CSocketLink(CUniqueFd fd) : m_fd(std::move(fd)) {}

  uint32_t Send(std::span<const uint8_t> message) override {
    while (send(m_fd.Get(), message.data(), message.size(), MSG_NOSIGNAL) < 0) {
      if (errno != EINTR) return ErrnoToSystemError(errno, ErrnoCall::DEVICE_SEND);
    }
    return ERROR_CODE_SUCCESS;
  }

  uint32_t Receive(std::span<uint8_t> buffer, int timeoutMs, size_t* length) override {
    *length = 0;
    int flags = MSG_TRUNC;
    if (timeoutMs >= 0) {
      if (uint32_t rc = WaitReadable(m_fd.Get(), timeoutMs)) return rc;
      flags |= MSG_DONTWAIT;
    }
    ssize_t n;
    do {
      // MSG_TRUNC reports a message's true length, so an oversized one cannot pass for a
      // shorter valid one.
      n = recv(m_fd.Get(), buffer.data(), buffer.size(), flags);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return ErrnoToSystemError(errno);
    *length = std::min(static_cast<size_t>(n), buffer.size());
    return static_cast<size_t>(n) > buffer.size() ? ERROR_CODE_MORE_DATA : ERROR_CODE_SUCCESS;
  }

  // Also wakes a send that is stuck on a full socket.
  void Interrupt() override { shutdown(m_fd.Get(), SHUT_RDWR); }

 private:
  CUniqueFd m_fd;
};

}  // namespace

uint32_t ConnectDeviceEndpoint(const CPaths& paths, const std::string& windowsName, int sendTimeoutMs,
                               std::unique_ptr<DeviceEndpointLink>* link) {
  const std::string path = paths.DevicePath(windowsName);
  if (path.empty() || path.back() == '/') return ERROR_CODE_FILE_NOT_FOUND;
  CUniqueFd fd;
  if (ConnectLocal(path, false, &fd) != 0) return ErrnoToSystemError(errno, ErrnoCall::DEVICE_CONNECT);
  // Bounds every send: a peer that stops reading must not hang a caller for good.
  if (sendTimeoutMs >= 0) {
    timeval tv{sendTimeoutMs / 1000, (sendTimeoutMs % 1000) * 1000};
    setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  }
  *link = std::make_unique<CSocketLink>(std::move(fd));
  return ERROR_CODE_SUCCESS;
}

}  // namespace kv
