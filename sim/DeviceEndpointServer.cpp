// The OS-neutral half of CDeviceEndpointServer: the open answer, frame checks, replies and
// the one open handle. It must stay OS-independent; the backends supply only the endpoint
// and its connections (sim/DeviceEndpointServerLink.h).
#include "sim/DeviceEndpointServer.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "common/LittleEndian.h"
#include "common/SystemError.h"
#include "platform/DeviceEndpoint.h"
#include "sim/DeviceEndpointServerLink.h"

namespace kv {

// The open handle as the replies see it: they may outlive it, so it is shared and closed
// under its own lock.
struct CDeviceEndpointServer::Connection {
  std::mutex m_mutex;
  std::unique_ptr<EndpointPeer> m_pPeer;

  uint32_t Send(const std::vector<uint8_t>& msg) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pPeer) return ERROR_CODE_INVALID_HANDLE;
    return m_pPeer->Send(msg);
  }
  void Hangup() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pPeer) m_pPeer->Hangup();
  }
  void Close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pPeer.reset();
  }
};

CDeviceEndpointServer::Reply::Reply(std::shared_ptr<Connection> connection, uint32_t callId,
                                    uint32_t outCapacity)
    : m_pConnection(std::move(connection)), m_uCallId(callId), m_uOutCapacity(outCapacity) {}

CDeviceEndpointServer::Reply::~Reply() {
  if (!m_bCompleted) Complete(ERROR_CODE_OPERATION_ABORTED);
}

uint32_t CDeviceEndpointServer::Reply::Complete(uint32_t error, std::span<const uint8_t> out) {
  std::lock_guard<std::mutex> lock(m_pConnection->m_mutex);
  if (m_bCompleted) return ERROR_CODE_INVALID_FUNCTION;
  m_bCompleted = true;
  if (!m_pConnection->m_pPeer) return ERROR_CODE_INVALID_HANDLE;
  if (out.size() > m_uOutCapacity) out = out.first(m_uOutCapacity);
  return m_pConnection->m_pPeer->Send(EncodeDeviceAnswer(m_uCallId, error, out));
}

struct CDeviceEndpointServer::Impl {
  std::string m_sPath;
  Handler* m_pHandler = nullptr;
  std::unique_ptr<EndpointListener> m_pListener;
  std::thread m_thread;
  std::atomic<bool> m_bStopping{false};
  mutable std::mutex m_mutex;
  std::shared_ptr<Connection> m_pCurrent;  // guarded by m_mutex; changed only by the thread

  void Run();
  bool Open(std::unique_ptr<EndpointPeer> peer);
  void Serve(const std::shared_ptr<Connection>& current);
  void Dispatch(const std::shared_ptr<Connection>& current, std::span<const uint8_t> message, bool whole);
  void CloseCurrent();
};

void CDeviceEndpointServer::Impl::Run() {
  while (!m_bStopping) {
    std::unique_ptr<EndpointPeer> peer = m_pListener->Accept();
    if (!peer || !Open(std::move(peer))) continue;
    std::shared_ptr<Connection> current;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      current = m_pCurrent;
    }
    Serve(current);
    CloseCurrent();
  }
}

// The client learns first that it now holds the handle.
bool CDeviceEndpointServer::Impl::Open(std::unique_ptr<EndpointPeer> peer) {
  if (peer->Send(EncodeDeviceAnswer(DEVICE_OPEN_CALL_ID, ERROR_CODE_SUCCESS, {})) != ERROR_CODE_SUCCESS)
    return false;
  auto connection = std::make_shared<Connection>();
  connection->m_pPeer = std::move(peer);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pCurrent = std::move(connection);
  }
  m_pHandler->OnOpen();
  return true;
}

void CDeviceEndpointServer::Impl::Serve(const std::shared_ptr<Connection>& current) {
  std::vector<uint8_t> buffer(DEVICE_REQUEST_HEADER_SIZE + DEVICE_MAX_DATA);
  // Only this thread closes the peer, so it stays valid while it receives.
  EndpointPeer* peer = current->m_pPeer.get();
  while (!m_bStopping) {
    size_t length = 0;
    uint32_t rc = peer->Receive(buffer, &length);
    if (rc != ERROR_CODE_SUCCESS && rc != ERROR_CODE_MORE_DATA) return;  // hang-up, drop or stop
    Dispatch(current, std::span(buffer.data(), length), rc == ERROR_CODE_SUCCESS);
  }
}

void CDeviceEndpointServer::Impl::Dispatch(const std::shared_ptr<Connection>& current,
                                           std::span<const uint8_t> message, bool whole) {
  DeviceRequestFrame frame;
  if (!whole || !DecodeDeviceRequest(message, &frame)) {
    // Longer than any valid request or malformed: refused by its call id when it has one.
    if (message.size() >= 4)
      current->Send(EncodeDeviceAnswer(ReadU32(message.data()), ERROR_CODE_INVALID_PARAMETER, {}));
    return;
  }
  m_pHandler->OnRequest(frame.m_uCode, frame.m_in,
                        std::make_shared<Reply>(current, frame.m_uCallId, frame.m_uOutCapacity));
}

void CDeviceEndpointServer::Impl::CloseCurrent() {
  std::shared_ptr<Connection> current;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    current = std::move(m_pCurrent);
  }
  if (!current) return;
  current->Close();
  m_pHandler->OnClose();
}

CDeviceEndpointServer::CDeviceEndpointServer(const CPaths& paths, const std::string& windowsName,
                                             Handler* handler)
    : m_pImpl(std::make_unique<Impl>()) {
  m_pImpl->m_sPath = DeviceEndpointServerPath(paths, windowsName);
  m_pImpl->m_pHandler = handler;
}

CDeviceEndpointServer::~CDeviceEndpointServer() { Stop(); }

uint32_t CDeviceEndpointServer::Start() {
  Impl& d = *m_pImpl;
  if (d.m_thread.joinable()) return ERROR_CODE_SUCCESS;
  if (uint32_t error = ListenDeviceEndpoint(d.m_sPath, &d.m_pListener)) return error;
  d.m_bStopping = false;
  d.m_thread = std::thread([&d] { d.Run(); });
  return ERROR_CODE_SUCCESS;
}

void CDeviceEndpointServer::DropHandle() {
  std::lock_guard<std::mutex> lock(m_pImpl->m_mutex);
  // The server's thread then sees the hang-up and closes the handle.
  if (m_pImpl->m_pCurrent) m_pImpl->m_pCurrent->Hangup();
}

void CDeviceEndpointServer::Stop() {
  Impl& d = *m_pImpl;
  if (!d.m_thread.joinable()) return;
  d.m_bStopping = true;
  d.m_pListener->Wake();
  d.m_thread.join();
  d.m_pListener.reset();
}

bool CDeviceEndpointServer::HandleOpen() const {
  std::lock_guard<std::mutex> lock(m_pImpl->m_mutex);
  return m_pImpl->m_pCurrent != nullptr;
}

const std::string& CDeviceEndpointServer::Path() const { return m_pImpl->m_sPath; }

}  // namespace kv
