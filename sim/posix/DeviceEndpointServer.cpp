// The posix half of CDeviceEndpointServer: a SOCK_SEQPACKET Unix socket at
// CPaths::DevicePath of the device's name (mode 0600), owned through a lock file beside it.
// A client that connects while another holds the handle is refused at once with
// ERROR_CODE_SHARING_VIOLATION, as a device opened without sharing refuses a second open.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/SystemError.h"
#include "platform/DeviceEndpoint.h"
#include "platform/posix/ErrnoToSystemError.h"
#include "platform/posix/LocalSocket.h"
#include "platform/posix/UniqueFd.h"
#include "sim/DeviceEndpointServerLink.h"

namespace kv {

namespace {

constexpr int LISTEN_BACKLOG = 4;
constexpr int SEND_TIMEOUT_MS = 2000;

uint32_t SendMessage(int fd, std::span<const uint8_t> msg) {
  for (;;) {
    if (send(fd, msg.data(), msg.size(), MSG_NOSIGNAL) >= 0) return ERROR_CODE_SUCCESS;
    if (errno != EINTR) return ErrnoToSystemError(errno);
  }
}

CUniqueFd AcceptClient(int listenFd) {
  CUniqueFd fd(accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC));
  if (!fd.Valid()) return fd;
  timeval tv{SEND_TIMEOUT_MS / 1000, (SEND_TIMEOUT_MS % 1000) * 1000};
  setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  return fd;
}

class CSocketPeer final : public EndpointPeer {
 public:
  // The listener's descriptors outlive every Receive: only the server's thread receives,
  // and the listener goes after that thread.
  CSocketPeer(CUniqueFd fd, int listenFd, int wakeFd) : m_fd(std::move(fd)), m_iListen(listenFd), m_iWake(wakeFd) {}

  uint32_t Send(std::span<const uint8_t> message) override { return SendMessage(m_fd.Get(), message); }

  uint32_t Receive(std::span<uint8_t> buffer, size_t* length) override {
    *length = 0;
    for (;;) {
      pollfd fds[3] = {{m_iWake, POLLIN, 0}, {m_iListen, POLLIN, 0}, {m_fd.Get(), POLLIN, 0}};
      if (poll(fds, 3, -1) < 0) {
        if (errno == EINTR) continue;
        return ErrnoToSystemError(errno);
      }
      if (fds[0].revents & POLLIN) return ERROR_CODE_OPERATION_ABORTED;
      // The open handle's own news first: a client that closed its handle and opened a new
      // one at once must find the old one gone, not be refused as a second open.
      if (!fds[2].revents) {
        if (fds[1].revents & POLLIN) RefuseSecondOpen();
        continue;
      }
      // MSG_TRUNC reports a message's true length, so an oversized one cannot pass for a
      // shorter valid one.
      ssize_t n = recv(m_fd.Get(), buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n < 0) return ErrnoToSystemError(errno);
      if (n == 0) {
        // An empty message only while the peer is still there.
        pollfd p{m_fd.Get(), POLLIN, 0};
        if (poll(&p, 1, 0) >= 0 && !(p.revents & (POLLHUP | POLLERR))) return ERROR_CODE_SUCCESS;
        return ERROR_CODE_BROKEN_PIPE;
      }
      *length = std::min(static_cast<size_t>(n), buffer.size());
      return static_cast<size_t>(n) > buffer.size() ? ERROR_CODE_MORE_DATA : ERROR_CODE_SUCCESS;
    }
  }

  // The peer sees the hang-up at once; Receive then finds it.
  void Hangup() override { shutdown(m_fd.Get(), SHUT_RDWR); }

 private:
  void RefuseSecondOpen() {
    CUniqueFd second = AcceptClient(m_iListen);
    if (second.Valid())
      SendMessage(second.Get(), EncodeDeviceAnswer(DEVICE_OPEN_CALL_ID, ERROR_CODE_SHARING_VIOLATION, {}));
  }

  CUniqueFd m_fd;
  int m_iListen;
  int m_iWake;
};

class CSocketListener final : public EndpointListener {
 public:
  CSocketListener(std::string path, CUniqueFd owner, CUniqueFd listen, CUniqueFd wake)
      : m_sPath(std::move(path)), m_owner(std::move(owner)), m_listen(std::move(listen)), m_wake(std::move(wake)) {}

  ~CSocketListener() override { unlink(m_sPath.c_str()); }

  std::unique_ptr<EndpointPeer> Accept() override {
    for (;;) {
      pollfd fds[2] = {{m_wake.Get(), POLLIN, 0}, {m_listen.Get(), POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return nullptr;
      }
      if (fds[0].revents & POLLIN) return nullptr;
      if (!(fds[1].revents & POLLIN)) continue;
      CUniqueFd fd = AcceptClient(m_listen.Get());
      if (!fd.Valid()) return nullptr;
      return std::make_unique<CSocketPeer>(std::move(fd), m_listen.Get(), m_wake.Get());
    }
  }

  // Never read: it stays readable, so every later wait ends at once too.
  void Wake() override {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wake.Get(), &one, sizeof one);
  }

 private:
  std::string m_sPath;
  CUniqueFd m_owner;
  CUniqueFd m_listen;
  CUniqueFd m_wake;
};

}  // namespace

std::string DeviceEndpointServerPath(const CPaths& paths, const std::string& windowsName) {
  return paths.DevicePath(windowsName);
}

uint32_t ListenDeviceEndpoint(const std::string& path, std::unique_ptr<EndpointListener>* listener) {
  if (path.empty() || path.back() == '/') return ERROR_CODE_INVALID_PARAMETER;
  if (uint32_t error = PrepareEndpointDir(ParentDir(path))) return error;
  CUniqueFd owner(OpenPublicLockFile(path + ".server"));
  if (!owner.Valid()) return ErrnoToSystemError(errno);
  if (flock(owner.Get(), LOCK_EX | LOCK_NB) != 0) return ErrnoToSystemError(errno, ErrnoCall::DEVICE_LOCK);
  CUniqueFd wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake.Valid()) return ErrnoToSystemError(errno);
  CUniqueFd listen;
  if (uint32_t error = ListenLocal(path, 0600, LISTEN_BACKLOG, &listen)) return error;
  *listener = std::make_unique<CSocketListener>(path, std::move(owner), std::move(listen), std::move(wake));
  return ERROR_CODE_SUCCESS;
}

}  // namespace kv
