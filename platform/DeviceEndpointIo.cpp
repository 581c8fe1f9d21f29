// The OS-neutral half of CDeviceEndpointIo: the call-id table, cancelling, time-outs, the
// reader and the open handshake. It must stay OS-independent; the backends supply only the
// connection (platform/DeviceEndpointLink.h).
//
// Whoever waits for an answer reads the link itself while nobody else does, and hands on
// what it reads that is not its own: a synchronous call normally gets its answer on its own
// thread, without a wake-up of the reader thread and another back. The reader thread reads
// only while an overlapped call is pending, for which nobody else waits on the link.
#include "platform/DeviceEndpointIo.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "common/LittleEndian.h"
#include "common/SystemError.h"
#include "platform/DeviceEndpoint.h"
#include "platform/DeviceEndpointLink.h"

namespace kv {

namespace {

class CEndpointHandle final : public DeviceHandle {
 public:
  CEndpointHandle(std::unique_ptr<DeviceEndpointLink> link, int callTimeoutMs)
      : m_pLink(std::move(link)), m_iCallTimeoutMs(callTimeoutMs),
        m_buffer(DEVICE_ANSWER_HEADER_SIZE + DEVICE_MAX_DATA) {
    m_reader = std::thread([this] { ReadAnswers(); });
  }

  ~CEndpointHandle() override {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_bClosing = true;
    for (auto& [id, call] : m_pending) Finish(call, ERROR_CODE_OPERATION_ABORTED);
    m_pending.clear();
    m_cv.notify_all();
    m_readerCv.notify_one();
    lock.unlock();
    m_pLink->Interrupt();
    lock.lock();
    // A call may still be on its way out of another thread; it must not touch us after this.
    m_cv.wait(lock, [this] { return m_iInFlight == 0; });
    lock.unlock();
    m_reader.join();
  }

  uint32_t Control(uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out,
                   uint32_t* returned) override {
    return Call(code, in, out, returned, false);
  }

  uint32_t ControlOverlapped(uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out,
                             uint32_t* returned) override {
    return Call(code, in, out, returned, true);
  }

  void CancelOverlapped() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_pending.begin(); it != m_pending.end();) {
      if (it->second->m_bOverlapped) {
        Finish(it->second, ERROR_CODE_OPERATION_ABORTED);
        it = m_pending.erase(it);
      } else {
        ++it;
      }
    }
    m_cv.notify_all();
  }

 private:
  struct PendingCall {
    std::span<uint8_t> m_out;
    bool m_bOverlapped = false;
    bool m_bDone = false;
    uint32_t m_uError = 0;
    uint32_t m_uReturned = 0;
  };

  static void Finish(PendingCall* call, uint32_t error) {
    call->m_bDone = true;
    call->m_uError = error;
    call->m_uReturned = 0;
  }

  uint32_t Register(PendingCall* call, uint32_t* id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bClosing) return ERROR_CODE_OPERATION_ABORTED;
    if (m_uDeadError) return m_uDeadError;
    do {
      *id = ++m_uLastId;
    } while (*id == DEVICE_OPEN_CALL_ID || m_pending.count(*id));
    m_pending[*id] = call;
    ++m_iInFlight;
    return ERROR_CODE_SUCCESS;
  }

  uint32_t Call(uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out, uint32_t* returned,
                bool overlapped) {
    if (returned) *returned = 0;
    if (in.size() > DEVICE_MAX_DATA || out.size() > DEVICE_MAX_DATA) return ERROR_CODE_INVALID_PARAMETER;
    PendingCall call;
    call.m_out = out;
    call.m_bOverlapped = overlapped;
    uint32_t id = 0;
    if (uint32_t rc = Register(&call, &id)) return rc;
    auto message = EncodeDeviceRequest(id, code, static_cast<uint32_t>(out.size()), in);
    uint32_t sendError;
    {
      std::lock_guard<std::mutex> lock(m_sendMutex);
      sendError = m_pLink->Send(message);
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    if (sendError && !call.m_bDone) {
      m_pending.erase(id);
      Finish(&call, sendError);
    }
    if (overlapped) {
      if (!m_bReading) m_readerCv.notify_one();  // it now has something to read for
      m_cv.wait(lock, [&call] { return call.m_bDone; });
    } else {
      AwaitAnswer(lock, id, &call);
    }
    if (returned) *returned = call.m_uReturned;
    uint32_t error = call.m_uError;
    if (--m_iInFlight == 0) m_cv.notify_all();
    return error;
  }

  // A synchronous call: reads the link itself whenever nobody else does, else waits for the
  // one who does to hand over its answer or the link.
  void AwaitAnswer(std::unique_lock<std::mutex>& lock, uint32_t id, PendingCall* call) {
    const bool bounded = m_iCallTimeoutMs >= 0;
    using SteadyClock = std::chrono::steady_clock;
    const auto deadline =
        SteadyClock::now() + std::chrono::milliseconds(bounded ? m_iCallTimeoutMs : 0);
    while (!call->m_bDone) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
      if (bounded && left.count() <= 0) break;
      if (m_bReading) {
        auto handedOver = [this, call] { return call->m_bDone || !m_bReading; };
        if (bounded) m_cv.wait_until(lock, deadline, handedOver);
        else m_cv.wait(lock, handedOver);
        continue;
      }
      m_bReading = true;
      lock.unlock();
      ReadOne(bounded ? static_cast<int>(left.count()) : -1);
      lock.lock();
      m_bReading = false;
      HandOverLink();
    }
    if (!call->m_bDone) {
      m_pending.erase(id);  // a late answer finds no call and is dropped
      Finish(call, ERROR_CODE_TIMEOUT);
    }
  }

  // Reads and hands on one message, by whoever holds m_bReading; a link that is gone fails
  // every pending call.
  void ReadOne(int timeoutMs) {
    size_t length = 0;
    const uint32_t rc = m_pLink->Receive(m_buffer, timeoutMs, &length);
    if (rc == ERROR_CODE_TIMEOUT) return;
    if (rc == ERROR_CODE_MORE_DATA || (rc == ERROR_CODE_SUCCESS && length > 0)) {
      Deliver(std::span(m_buffer.data(), length), rc == ERROR_CODE_SUCCESS);
      return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_uDeadError)
      m_uDeadError = m_bClosing ? ERROR_CODE_OPERATION_ABORTED : ERROR_CODE_DEVICE_NOT_CONNECTED;
    for (auto& [callId, pending] : m_pending) Finish(pending, m_uDeadError);
    m_pending.clear();
    m_cv.notify_all();
    m_readerCv.notify_one();
  }

  // The link is free again: callers waiting for it learn so (a notify nobody waits for costs
  // no system call), the reader thread only when it has an overlapped call to read for. Waking
  // it for nothing would put a thread switch between a synchronous answer and its caller.
  void HandOverLink() {
    m_cv.notify_all();
    if (OverlappedPending()) m_readerCv.notify_one();
  }

  bool OverlappedPending() const {
    return std::any_of(m_pending.begin(), m_pending.end(),
                       [](const auto& p) { return p.second->m_bOverlapped; });
  }

  // whole: the message is all there (not cut to the buffer); a cut one still fails its call.
  void Deliver(std::span<const uint8_t> message, bool whole) {
    if (message.size() < 4) return;
    DeviceAnswerFrame frame;
    bool valid = whole && DecodeDeviceAnswer(message, &frame);
    if (!valid) frame.m_uCallId = ReadU32(message.data());
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_pending.find(frame.m_uCallId);
    if (it == m_pending.end()) return;  // cancelled, timed out, or not ours
    PendingCall* call = it->second;
    m_pending.erase(it);
    if (!valid || frame.m_out.size() > call->m_out.size()) {
      Finish(call, ERROR_CODE_INVALID_DATA);
    } else {
      std::copy(frame.m_out.begin(), frame.m_out.end(), call->m_out.begin());
      call->m_bDone = true;
      call->m_uError = frame.m_uError;
      call->m_uReturned = static_cast<uint32_t>(frame.m_out.size());
    }
    m_cv.notify_all();
  }

  // The reader thread: reads for overlapped calls while no caller reads for itself.
  void ReadAnswers() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_readerCv.wait(
          lock, [this] { return m_bClosing || m_uDeadError || (!m_bReading && OverlappedPending()); });
      if (m_bClosing || m_uDeadError) return;
      m_bReading = true;
      lock.unlock();
      ReadOne(-1);
      lock.lock();
      m_bReading = false;
      m_cv.notify_all();
    }
  }

  std::unique_ptr<DeviceEndpointLink> m_pLink;
  int m_iCallTimeoutMs;
  std::thread m_reader;
  std::mutex m_sendMutex;
  std::mutex m_mutex;
  std::condition_variable m_cv;        // callers: their answer, the link, the last call out
  std::condition_variable m_readerCv;  // the reader thread: an overlapped call to read for
  std::map<uint32_t, PendingCall*> m_pending;
  std::vector<uint8_t> m_buffer;  // used by whoever holds m_bReading
  bool m_bReading = false;        // someone is receiving on the link
  uint32_t m_uLastId = 0;
  uint32_t m_uDeadError = 0;
  bool m_bClosing = false;
  int m_iInFlight = 0;
};

// The server's first message on a connection says whether it is now the open handle.
uint32_t ReadOpenAnswer(DeviceEndpointLink& link, int timeoutMs) {
  uint8_t message[DEVICE_ANSWER_HEADER_SIZE + 1];
  size_t length = 0;
  uint32_t rc = link.Receive(message, timeoutMs, &length);
  if (rc == ERROR_CODE_MORE_DATA) return ERROR_CODE_INVALID_DATA;
  if (rc != ERROR_CODE_SUCCESS) return rc;
  if (length == 0) return ERROR_CODE_FILE_NOT_FOUND;  // the server went away meanwhile
  DeviceAnswerFrame frame;
  if (!DecodeDeviceAnswer(std::span<const uint8_t>(message, length), &frame) ||
      frame.m_uCallId != DEVICE_OPEN_CALL_ID || !frame.m_out.empty())
    return ERROR_CODE_INVALID_DATA;
  return frame.m_uError;
}

}  // namespace

CDeviceEndpointIo::CDeviceEndpointIo(const CPaths& paths, int callTimeoutMs)
    : m_paths(paths), m_iCallTimeoutMs(callTimeoutMs) {}

uint32_t CDeviceEndpointIo::Open(const std::string& windowsName, std::unique_ptr<DeviceHandle>* handle) {
  handle->reset();
  std::unique_ptr<DeviceEndpointLink> link;
  if (uint32_t rc = ConnectDeviceEndpoint(m_paths, windowsName, m_iCallTimeoutMs, &link)) return rc;
  if (uint32_t rc = ReadOpenAnswer(*link, m_iCallTimeoutMs)) return rc;
  *handle = std::make_unique<CEndpointHandle>(std::move(link), m_iCallTimeoutMs);
  return ERROR_CODE_SUCCESS;
}

}  // namespace kv
