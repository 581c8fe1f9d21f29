/*
 * Serves one simulated HID device over a message-mode named pipe that allows any number of
 * instances. Plug writes the descriptor file and starts a listener thread that connects one pipe
 * instance at a time, wraps each connected instance in a Host with its own reader thread, then
 * creates a fresh instance for the next host. Readers decode host frames and pass them to the
 * handler one call at a time, answering feature requests on the same host. SendInputReport queues
 * timed frames that a sender thread, running from construction to destruction, writes to every
 * listed host. Unplug sets a manual-reset event that ends the listener, the readers and any
 * pending writes, then drops the hosts.
 */
#include "sim/win32/SimHidPipeDevice.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>

#include "common/SystemError.h"
#include "platform/posix/SimHidFrame.h"
#include "platform/win32/OverlappedWait.h"
#include "platform/win32/SimHidAnnouncements.h"

namespace kv {

namespace {

// Sizes both the in and the out buffer of every instance.
constexpr DWORD PIPE_BUFFER = 64 * 1024;
constexpr DWORD RETRY_MS = 50;

// With first set, creation fails if any instance of the name already exists, which is how a second
// live server is refused; later instances pass false to join the existing name.
HANDLE CreateInstance(const std::string& path, bool first) {
  return CreateNamedPipeA(path.c_str(),
                          PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
                          PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES,
                          PIPE_BUFFER, PIPE_BUFFER, 0, nullptr);
}

}  // namespace

struct CSimHidDevice::Host {
  explicit Host(HANDLE pipe)
      : m_hPipe(pipe),
        m_hReadIo(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
        m_hWriteIo(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  // The reader is joined before anything closes, so it never touches the pipe or its event
  // afterwards; this blocks until the reader has ended, either through the unplug event or through
  // the host hanging up.
  ~Host() {
    if (m_reader.joinable()) m_reader.join();
    DisconnectNamedPipe(m_hPipe);  // the host sees the hang-up at once
    CloseHandle(m_hPipe);
    if (m_hReadIo) CloseHandle(m_hReadIo);
    if (m_hWriteIo) CloseHandle(m_hWriteIo);
  }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // One frame, whole; a host that does not take it within the time-out loses it.
  void Write(std::span<const uint8_t> frame, HANDLE stop) {
    std::lock_guard<std::mutex> lock(m_writeMutex);
    WriteLocked(frame, stop);
  }
  // The caller holds m_writeMutex. Nothing is written once the reader has ended, and the result is
  // ignored, so a write that fails or times out just loses the frame.
  void WriteLocked(std::span<const uint8_t> frame, HANDLE stop) {
    if (m_bDone) return;
    OVERLAPPED ov{};
    ResetEvent(m_hWriteIo);
    ov.hEvent = m_hWriteIo;
    BOOL started = WriteFile(m_hPipe, frame.data(), static_cast<DWORD>(frame.size()), nullptr, &ov);
    DWORD written = 0;
    FinishOverlapped(m_hPipe, &ov, started, started ? 0 : GetLastError(), stop, SEND_TIMEOUT_MS, &written);
  }

  HANDLE m_hPipe;
  HANDLE m_hReadIo;
  HANDLE m_hWriteIo;
  std::mutex m_writeMutex;  // frames to one host keep their order
  std::thread m_reader;
  std::atomic<bool> m_bDone{false};  // the reader has ended: the host hung up
};

CSimHidDevice::CSimHidDevice(const CPaths& paths, SimHidDescriptor descriptor, unsigned collection,
                             SimHidHandler* handler)
    : m_paths(paths),
      m_descriptor(std::move(descriptor)),
      m_pHandler(handler),
      m_hUnplug(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
  // Plug and Unplug compare the announced owner with this pid.
  m_descriptor.m_uOwnerPid = GetCurrentProcessId();
  if (m_descriptor.m_sPath.empty())
    m_descriptor.m_sPath = SimHidInstancePath(m_descriptor.m_uVendorId, m_descriptor.m_uProductId, collection,
                                              m_descriptor.m_sName);
  m_sEndpoint = SimHidPipePath(m_paths, m_descriptor.m_sName);
  m_sDescriptorFile = SimHidDescriptorFile(m_paths.HidDir(), m_descriptor.m_sName);
  m_sender = std::thread([this] { SendLoop(); });
}

// Unplug runs first and ends the listener and the readers. The stop flag is set under m_mutex and
// the sender is woken, and it is joined before m_hUnplug is closed, because its writes wait on
// that event.
CSimHidDevice::~CSimHidDevice() {
  Unplug();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStop = true;
    m_cv.notify_all();
  }
  if (m_sender.joinable()) m_sender.join();
  if (m_hUnplug) CloseHandle(m_hUnplug);
}

std::string CSimHidDevice::ControlChannelPath() const {
  return SimHidControlPipePath(m_paths, m_descriptor.m_sName);
}

bool CSimHidDevice::Plug() {
  if (!IsValidSimHidName(m_descriptor.m_sName) || !m_hUnplug) return false;
  std::lock_guard<std::mutex> plug(m_plugMutex);
  if (Plugged()) return true;
  const std::string dir = m_paths.HidDir();
  CPaths::EnsureDirectory(dir);
  const uint32_t owner = SimHidAnnouncedOwner(dir, m_descriptor.m_sName);
  // An announcement by another process that is still alive refuses the plug; one left by a dead
  // process, or by this process, is overwritten.
  if (owner != 0 && owner != m_descriptor.m_uOwnerPid && SimHidOwnerAlive(owner)) return false;
  HANDLE first = INVALID_HANDLE_VALUE;
  // A live server of the name refuses the first instance.
  if (m_descriptor.m_bOpenable && (first = CreateInstance(m_sEndpoint, true)) == INVALID_HANDLE_VALUE) return false;
  // Written under a temporary name and moved, so enumeration never reads half a file.
  const std::string tmp = m_sDescriptorFile + ".tmp";
  bool written;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << FormatSimHidDescriptor(m_descriptor);
    written = static_cast<bool>(out.flush());
  }
  // On failure the temporary file is removed and the first instance is closed, so the name is free
  // again.
  if (!written || !MoveFileExA(tmp.c_str(), m_sDescriptorFile.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(tmp.c_str());
    if (first != INVALID_HANDLE_VALUE) CloseHandle(first);
    return false;
  }
  // Reset before the listener starts; otherwise the event left set by an earlier Unplug would end
  // the new listener at once.
  ResetEvent(m_hUnplug);
  if (first != INVALID_HANDLE_VALUE) m_listener = std::thread([this, first] { Listen(first); });
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bPlugged = true;
  return true;
}

void CSimHidDevice::Unplug() {
  std::lock_guard<std::mutex> plug(m_plugMutex);
  if (!Plugged()) return;
  // Only our own file: a successor of the same name may already have replaced it.
  if (SimHidAnnouncedOwner(m_paths.HidDir(), m_descriptor.m_sName) == m_descriptor.m_uOwnerPid)
    DeleteFileA(m_sDescriptorFile.c_str());
  SetEvent(m_hUnplug);
  // The listener is joined before the hosts are taken, so no host can be listed after the swap.
  if (m_listener.joinable()) m_listener.join();
  std::vector<std::shared_ptr<Host>> hosts;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    hosts.swap(m_hosts);
    m_pending.clear();
    m_bPlugged = false;
  }
  hosts.clear();  // each joins its reader, which the unplug event ended, and hangs up
}

bool CSimHidDevice::Plugged() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_bPlugged;
}

// Only hosts whose reader still runs are counted; ended hosts stay listed until the next connect
// reaps them.
size_t CSimHidDevice::ConnectionCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return static_cast<size_t>(std::count_if(m_hosts.begin(), m_hosts.end(),
                                           [](const std::shared_ptr<Host>& h) { return !h->m_bDone; }));
}

void CSimHidDevice::SetFeatureSilence(bool silent) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bSilent = silent;
}

void CSimHidDevice::SendInputReport(std::span<const uint8_t> report, uint32_t delayMs) {
  // The frame is a kind byte followed by the report, padded with zeros or cut to the input length.
  // With a length of 8, a 3-byte report gives 9 bytes with bytes 4 to 8 zero, and a 12-byte report
  // keeps only its first 8.
  std::vector<uint8_t> frame(1 + m_descriptor.m_uInputLength, 0);
  frame[0] = SIM_HID_INPUT;
  std::memcpy(frame.data() + 1, report.data(), std::min(report.size(), static_cast<size_t>(m_descriptor.m_uInputLength)));
  Pending p{std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs), std::move(frame)};
  std::lock_guard<std::mutex> lock(m_mutex);
  auto at = m_pending.end();
  while (at != m_pending.begin() && (at - 1)->m_due > p.m_due) --at;
  m_pending.insert(at, std::move(p));
  m_cv.notify_all();
}

// The writes run with m_mutex released, on a copy of the host list, so a slow host never blocks
// SendInputReport or the listener. Frames that fall due while no host is listed are simply
// discarded.
void CSimHidDevice::SendLoop() {
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_bStop) {
    if (m_pending.empty()) {
      m_cv.wait(lock);
      continue;
    }
    // An early wake-up loops back to re-read the front, which may now be a newly inserted, earlier
    // frame.
    if (m_cv.wait_until(lock, m_pending.front().m_due) != std::cv_status::timeout &&
        std::chrono::steady_clock::now() < m_pending.front().m_due)
      continue;  // woken early: the queue may have changed
    std::vector<std::vector<uint8_t>> due;
    const auto now = std::chrono::steady_clock::now();
    size_t n = 0;
    while (n < m_pending.size() && m_pending[n].m_due <= now) due.push_back(std::move(m_pending[n++].m_frame));
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<ptrdiff_t>(n));
    std::vector<std::shared_ptr<Host>> hosts = m_hosts;
    lock.unlock();
    for (const auto& frame : due)
      for (const auto& host : hosts) host->Write(frame, m_hUnplug);
    hosts.clear();
    lock.lock();
  }
}

void CSimHidDevice::Listen(HANDLE instance) {
  HANDLE io = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  while (io && instance != INVALID_HANDLE_VALUE) {
    OVERLAPPED ov{};
    ResetEvent(io);
    ov.hEvent = io;
    BOOL started = ConnectNamedPipe(instance, &ov);
    DWORD error = started ? 0 : GetLastError();
    DWORD bytes = 0;
    // ERROR_PIPE_CONNECTED means a host connected before ConnectNamedPipe was called, and it
    // counts as success.
    if (!started && error != ERROR_PIPE_CONNECTED &&
        FinishOverlapped(instance, &ov, FALSE, error, m_hUnplug, -1, &bytes) != ERROR_CODE_SUCCESS) {
      if (WaitForSingleObject(m_hUnplug, 0) == WAIT_OBJECT_0) break;
      DisconnectNamedPipe(instance);  // a host that came and went at once
      // Anything else that keeps failing must not spin this thread.
      if (error != ERROR_NO_DATA && WaitForSingleObject(m_hUnplug, RETRY_MS) == WAIT_OBJECT_0) break;
      continue;
    }
    auto host = std::make_shared<Host>(instance);
    // The Host now owns the instance, so the close after the loop does not close it too.
    instance = INVALID_HANDLE_VALUE;
    {
      // The greeting goes before any input report: the sender writes to a host only under
      // its write lock, which we hold from the moment the host is listed.
      std::lock_guard<std::mutex> order(host->m_writeMutex);
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        ReapClosedHosts();
        m_hosts.push_back(host);
      }
      const uint8_t hello[] = {SIM_HID_HELLO};
      host->WriteLocked(hello, m_hUnplug);
    }
    // The raw pointer stays valid because the Host's destructor joins this thread.
    host->m_reader = std::thread([this, raw = host.get()] { Read(raw); });
    // If creation fails, the loop ends and no further host can connect until the next Plug.
    instance = CreateInstance(m_sEndpoint, false);
  }
  if (instance != INVALID_HANDLE_VALUE) CloseHandle(instance);
  if (io) CloseHandle(io);
}

// Under m_mutex: hosts whose reader has ended are let go.
void CSimHidDevice::ReapClosedHosts() {
  std::erase_if(m_hosts, [](const std::shared_ptr<Host>& h) { return h->m_bDone.load(); });
}

void CSimHidDevice::Read(Host* host) {
  // One byte more than the largest frame, so a message that is too long reports ERROR_MORE_DATA
  // instead of fitting exactly.
  std::vector<uint8_t> buf(SIM_HID_MAX_FRAME + 1);
  bool oversized = false;
  for (;;) {
    OVERLAPPED ov{};
    ResetEvent(host->m_hReadIo);
    ov.hEvent = host->m_hReadIo;
    BOOL started = ReadFile(host->m_hPipe, buf.data(), static_cast<DWORD>(buf.size()), nullptr, &ov);
    DWORD n = 0;
    uint32_t rc = FinishOverlapped(host->m_hPipe, &ov, started, started ? 0 : GetLastError(), m_hUnplug, -1, &n);
    if (rc == ERROR_MORE_DATA) {
      oversized = true;  // longer than any frame: its rest is read and dropped
      continue;
    }
    if (rc != ERROR_CODE_SUCCESS) break;
    // The last chunk of an oversized message completes with success and is dropped here as well.
    if (oversized) {
      oversized = false;
      continue;
    }
    HandleFrame(host, std::span<const uint8_t>(buf.data(), n));
  }
  // Set after the read loop ends, which happens on unplug, on the host hanging up, or on any other
  // read error; ReapClosedHosts and ConnectionCount rely on it.
  host->m_bDone = true;
}

// The silence flag is copied under m_mutex and released before the handler lock, so m_mutex is
// never held while the handler runs. Silence suppresses only the replies; the handler is still
// called.
void CSimHidDevice::HandleFrame(Host* host, std::span<const uint8_t> frame) {
  SimHidFrameView view;
  if (!DecodeSimHidHostFrame(frame, &view)) return;
  bool silent;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    silent = m_bSilent;
  }
  std::lock_guard<std::mutex> one(m_handlerMutex);
  switch (view.m_uKind) {
    case SIM_HID_OUTPUT:
      if (m_pHandler) m_pHandler->OnOutputReport(view.m_report);
      break;
    case SIM_HID_SET_FEATURE: {
      const bool ok = m_pHandler && m_pHandler->OnSetFeature(view.m_report);
      // The sequence number is echoed back; status 0 means accepted and 1 means refused.
      const uint8_t ack[] = {SIM_HID_FEATURE_ACK, view.m_uSeq, static_cast<uint8_t>(ok ? 0 : 1)};
      if (!silent) host->Write(ack, m_hUnplug);
      break;
    }
    case SIM_HID_GET_FEATURE: {
      std::vector<uint8_t> report;
      const bool ok = m_pHandler && m_pHandler->OnGetFeature(view.m_uReportId, view.m_uLength, &report);
      if (silent) break;
      // A reply is sent only for a non-empty report that is no longer than requested: a request
      // for 4 bytes answered with 6 gets the refused acknowledgement.
      if (ok && !report.empty() && report.size() <= view.m_uLength) {
        std::vector<uint8_t> answer{SIM_HID_FEATURE_REPORT, view.m_uSeq};
        answer.insert(answer.end(), report.begin(), report.end());
        host->Write(answer, m_hUnplug);
      } else {
        const uint8_t refused[] = {SIM_HID_FEATURE_ACK, view.m_uSeq, 1};
        host->Write(refused, m_hUnplug);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace kv
