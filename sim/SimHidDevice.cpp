/*
 * Simulates a HID device on POSIX. Plugging writes the device's descriptor file into the HID
 * directory and, when the device is openable, listens on a Unix seqpacket socket that hosts
 * connect to. One service thread owns the sockets, the clients and their backlogs. Other threads
 * reach it by queuing tasks through RunOnService, or delayed frames through SendInputReport, and
 * then waking it through the eventfd. Each pass runs the queued tasks, sends due input reports,
 * polls, then flushes backlogs, handles host frames and accepts new hosts.
 */
#include "sim/SimHidDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "platform/posix/SimHidFrame.h"

namespace kv {

namespace {

// Signal 0 only checks that the process exists; EPERM means it exists under another user, so it
// counts as alive.
bool ProcessAlive(uint32_t pid) {
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The owner named by an existing announcement, 0 when there is none or it is unreadable.
uint32_t AnnouncedOwner(const std::string& file, const std::string& name) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return 0;
  // Reads at most 4096 bytes; anything beyond that is not parsed.
  std::string text(4096, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  SimHidDescriptor d;
  return ParseSimHidDescriptor(text, name, &d) ? d.m_uOwnerPid : 0;
}

}  // namespace

CSimHidDevice::CSimHidDevice(const CPaths& paths, SimHidDescriptor descriptor,
                             unsigned collection, SimHidHandler* handler)
    : m_descriptor(std::move(descriptor)), m_pHandler(handler), m_sDir(paths.HidDir()) {
  // Stamping our own pid lets DoPlug and DoUnplug tell our announcement from another process's.
  m_descriptor.m_uOwnerPid = static_cast<uint32_t>(getpid());
  if (m_descriptor.m_sPath.empty())
    m_descriptor.m_sPath = SimHidInstancePath(m_descriptor.m_uVendorId, m_descriptor.m_uProductId,
                                              collection, m_descriptor.m_sName);
  m_sEndpoint = SimHidEndpointFile(m_sDir, m_descriptor.m_sName);
  m_sDescriptorFile = SimHidDescriptorFile(m_sDir, m_descriptor.m_sName);
  m_wakeFd.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  // The thread starts before any Plug and idles, with only the eventfd polled, until it is plugged
  // or woken.
  m_thread = std::thread([this] { ServiceLoop(); });
}

CSimHidDevice::~CSimHidDevice() {
  {
    // RunDueWork ends the loop only once m_bStop is set and no task is waiting, so tasks queued
    // earlier still run; the loop then calls DoUnplug.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStop = true;
  }
  Wake();
  if (m_thread.joinable()) m_thread.join();
}

void CSimHidDevice::Wake() {
  uint64_t one = 1;
  ssize_t n = write(m_wakeFd.Get(), &one, sizeof one);
  (void)n;  // a counter already at its maximum wakes the loop just as well
}

void CSimHidDevice::RunOnService(const std::function<void()>& fn) {
  // On the service thread itself the call runs inline; queuing it and waiting would deadlock,
  // since the thread could not drain its queue while blocked.
  if (std::this_thread::get_id() == m_thread.get_id()) {
    fn();
    return;
  }
  auto done = std::make_shared<bool>(false);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // After stop, nothing is queued and fn never runs, so Plug returns false.
    if (m_bStop) return;
    // The task holds fn by reference; this is valid because this call waits on done before
    // returning.
    m_tasks.push_back([this, &fn, done] {
      fn();
      std::lock_guard<std::mutex> inner(m_mutex);
      *done = true;
      m_cv.notify_all();
    });
  }
  Wake();
  std::unique_lock<std::mutex> lock(m_mutex);
  m_cv.wait(lock, [&] { return *done; });
}

bool CSimHidDevice::Plug() {
  if (!IsValidSimHidName(m_descriptor.m_sName)) return false;
  bool ok = false;
  RunOnService([&] { ok = DoPlug(); });
  return ok;
}

void CSimHidDevice::Unplug() {
  RunOnService([&] { DoUnplug(); });
}

bool CSimHidDevice::Plugged() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_bPlugged;
}

size_t CSimHidDevice::ConnectionCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_uConnections;
}

void CSimHidDevice::SetFeatureSilence(bool silent) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bSilent = silent;
}

void CSimHidDevice::SendInputReport(std::span<const uint8_t> report, uint32_t delayMs) {
  // A kind byte, then the report cut or zero-padded to m_uInputLength: a 3-byte report with input
  // length 8 gives 9 bytes, the last 5 of them zero.
  std::vector<uint8_t> frame(1 + m_descriptor.m_uInputLength, 0);
  frame[0] = SIM_HID_INPUT;
  std::memcpy(frame.data() + 1, report.data(),
              std::min(report.size(), static_cast<size_t>(m_descriptor.m_uInputLength)));
  Pending p{std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs), std::move(frame)};
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto at = m_pending.end();
    while (at != m_pending.begin() && (at - 1)->m_due > p.m_due) --at;
    m_pending.insert(at, std::move(p));
  }
  Wake();
}

bool CSimHidDevice::DoPlug() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bPlugged) return true;
  }
  CPaths::EnsureDirectory(m_sDir);
  uint32_t owner = AnnouncedOwner(m_sDescriptorFile, m_descriptor.m_sName);
  // Another live process holding the name refuses the plug; the announcement of a dead owner is
  // overwritten.
  if (owner != 0 && owner != m_descriptor.m_uOwnerPid && ProcessAlive(owner)) return false;
  if (m_descriptor.m_bOpenable) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path must hold the path plus its terminating NUL.
    if (m_sEndpoint.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, m_sEndpoint.c_str(), m_sEndpoint.size() + 1);
    unlink(m_sEndpoint.c_str());  // left by a dead owner
    // Seqpacket keeps message boundaries, so each recv is one whole frame; non-blocking keeps
    // accept4 and send from stalling the loop.
    CUniqueFd fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.Valid()) return false;
    if (bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(fd.Get(), 16) != 0)
      return false;
    chmod(m_sEndpoint.c_str(), 0666);
    // The poll set is rebuilt each pass after RunDueWork, so the socket is polled from the next
    // pass on.
    m_listenFd = std::move(fd);
  }
  // Written under a temporary name and renamed, so enumeration never reads half a file.
  std::string tmp = m_sDescriptorFile + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << FormatSimHidDescriptor(m_descriptor);
    if (!out.flush()) {
      DoUnplug();
      return false;
    }
  }
  if (rename(tmp.c_str(), m_sDescriptorFile.c_str()) != 0) {
    unlink(tmp.c_str());
    DoUnplug();
    return false;
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bPlugged = true;
  return true;
}

void CSimHidDevice::DoUnplug() {
  // Only our own files: a successor of the same name may already have replaced them.
  if (AnnouncedOwner(m_sDescriptorFile, m_descriptor.m_sName) == m_descriptor.m_uOwnerPid)
    unlink(m_sDescriptorFile.c_str());
  if (m_listenFd.Valid()) {
    m_listenFd.Reset();
    unlink(m_sEndpoint.c_str());
  }
  // Destroying the client fds closes them and the hosts see a hang-up; clearing m_pending drops
  // the input reports not yet sent.
  m_clients.clear();
  m_backlog.clear();
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bPlugged = false;
  m_uConnections = 0;
  m_pending.clear();
}

void CSimHidDevice::SendFrame(int fd, const std::vector<uint8_t>& frame) {
  // Frames to one host keep their order: behind a backlog a new one only queues.
  auto it = m_backlog.find(fd);
  // With no backlog the frame is tried at once; on EAGAIN it is queued, and every later frame
  // queues behind it until FlushBacklog empties the queue.
  if (it == m_backlog.end() || it->second.empty()) {
    ssize_t n = send(fd, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return;  // sent, or a dead host
  }
  auto& queue = m_backlog[fd];
  // A host that stopped reading altogether loses the oldest, as its input buffer would.
  if (queue.size() >= MAX_BACKLOG) queue.pop_front();
  queue.push_back(frame);
}

void CSimHidDevice::FlushBacklog(int fd) {
  auto it = m_backlog.find(fd);
  if (it == m_backlog.end()) return;
  auto& queue = it->second;
  while (!queue.empty()) {
    const auto& frame = queue.front();
    ssize_t n = send(fd, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    // Stops at the first frame that still does not fit; the rest waits for the next POLLOUT.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    queue.pop_front();  // sent, or the host is gone (its hang-up arrives on the next poll)
  }
  // Erasing the empty queue stops the loop from asking for POLLOUT on this host.
  m_backlog.erase(it);
}

void CSimHidDevice::HandleFrame(int fd, const uint8_t* frame, size_t length) {
  SimHidFrameView view;
  if (!DecodeSimHidHostFrame({frame, length}, &view)) return;
  bool silent;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Copied once under the lock, so the handler runs without m_mutex held.
    silent = m_bSilent;
  }
  switch (view.m_uKind) {
    case SIM_HID_OUTPUT:
      if (m_pHandler) m_pHandler->OnOutputReport(view.m_report);
      break;
    case SIM_HID_SET_FEATURE: {
      bool ok = m_pHandler && m_pHandler->OnSetFeature(view.m_report);
      // The status byte is 0 on success and 1 on failure; while silent the host gets no answer at
      // all.
      if (!silent) SendFrame(fd, {SIM_HID_FEATURE_ACK, view.m_uSeq, static_cast<uint8_t>(ok ? 0 : 1)});
      break;
    }
    case SIM_HID_GET_FEATURE: {
      std::vector<uint8_t> report;
      bool ok = m_pHandler && m_pHandler->OnGetFeature(view.m_uReportId, view.m_uLength, &report);
      if (silent) break;
      // The report must fit the length the host asked for: a handler giving 6 bytes for a 4-byte
      // request is answered with a failure ack.
      if (ok && !report.empty() && report.size() <= view.m_uLength) {
        std::vector<uint8_t> answer{SIM_HID_FEATURE_REPORT, view.m_uSeq};
        answer.insert(answer.end(), report.begin(), report.end());
        SendFrame(fd, answer);
      } else {
        SendFrame(fd, {SIM_HID_FEATURE_ACK, view.m_uSeq, 1});
      }
      break;
    }
    default:
      break;
  }
}

// Runs the queued tasks and sends the input reports that are due; false once stopped.
// *timeoutMs becomes the wait until the next delayed report (-1: none).
bool CSimHidDevice::RunDueWork(int* timeoutMs) {
  std::deque<std::function<void()>> tasks;
  std::vector<std::vector<uint8_t>> due;
  *timeoutMs = -1;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Swapped out so that the tasks run without the lock; a task's own completion step takes
    // m_mutex.
    tasks.swap(m_tasks);
  }
  for (auto& t : tasks) t();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bStop && m_tasks.empty()) return false;
    auto now = std::chrono::steady_clock::now();
    size_t n = 0;
    while (n < m_pending.size() && m_pending[n].m_due <= now) due.push_back(std::move(m_pending[n++].m_frame));
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<ptrdiff_t>(n));
    if (!m_pending.empty()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_pending.front().m_due - now);
      *timeoutMs = static_cast<int>(left.count()) + 1;
    }
  }
  for (auto& frame : due)
    for (const CUniqueFd& client : m_clients) SendFrame(client.Get(), frame);
  return true;
}

// Flushes, reads and handles what the polled clients have; closes the ones that hung up.
void CSimHidDevice::ServeClients(const std::vector<pollfd>& fds, size_t firstClient) {
  // One byte more than the largest frame, so an oversized frame shows up as a longer read and is
  // dropped below.
  std::vector<uint8_t> buf(SIM_HID_MAX_FRAME + 1);
  std::vector<int> closed;
  for (size_t i = firstClient; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    if (fds[i].revents & POLLOUT) FlushBacklog(fds[i].fd);
    // POLLOUT alone only flushes; POLLIN, POLLHUP or POLLERR lead to a recv.
    if ((fds[i].revents & ~POLLOUT) == 0) continue;
    ssize_t n = recv(fds[i].fd, buf.data(), buf.size(), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
    // 0 is an orderly hang-up and a negative result is a failed connection. These fds are closed
    // after the loop, not while fds is still being walked.
    if (n <= 0) {
      closed.push_back(fds[i].fd);
      continue;
    }
    if (static_cast<size_t>(n) <= SIM_HID_MAX_FRAME)
      HandleFrame(fds[i].fd, buf.data(), static_cast<size_t>(n));
  }
  // A handler may have unplugged the device meanwhile; only close what is still ours.
  for (int fd : closed) {
    auto it = std::find_if(m_clients.begin(), m_clients.end(),
                           [fd](const CUniqueFd& client) { return client.Get() == fd; });
    if (it == m_clients.end()) continue;
    m_clients.erase(it);
    // The backlog goes with the fd, so a later host that reuses the number starts empty.
    m_backlog.erase(fd);
  }
}

void CSimHidDevice::AcceptClient() {
  CUniqueFd client(accept4(m_listenFd.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
  if (!client.Valid()) return;
  // HELLO is each host's first frame; SendFrame queues it if the new socket cannot take it yet.
  SendFrame(client.Get(), {SIM_HID_HELLO});
  m_clients.push_back(std::move(client));
}

void CSimHidDevice::ServiceLoop() {
  int timeoutMs = -1;
  while (RunDueWork(&timeoutMs)) {
    std::vector<pollfd> fds;
    fds.push_back({m_wakeFd.Get(), POLLIN, 0});
    if (m_listenFd.Valid()) fds.push_back({m_listenFd.Get(), POLLIN, 0});
    const size_t firstClient = fds.size();
    for (const CUniqueFd& client : m_clients) {
      const int fd = client.Get();
      // POLLOUT is asked for only with a backlog; a writable socket would otherwise end every poll
      // at once.
      fds.push_back({fd, static_cast<short>(m_backlog.count(fd) ? POLLIN | POLLOUT : POLLIN), 0});
    }
    // Any poll failure other than EINTR ends the loop, which then unplugs.
    if (poll(fds.data(), fds.size(), timeoutMs) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents & POLLIN) {
      uint64_t v;
      // One read resets the eventfd counter, however many Wake calls added to it.
      ssize_t n = read(m_wakeFd.Get(), &v, sizeof v);
      (void)n;
    }
    ServeClients(fds, firstClient);
    // firstClient being 2 shows the listen socket was in this pass's poll set, so fds[1] is that
    // socket and not a client.
    if (m_listenFd.Valid() && firstClient == 2 && (fds[1].revents & POLLIN)) AcceptClient();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Published under the lock for ConnectionCount on other threads.
    m_uConnections = m_clients.size();
  }
  DoUnplug();
}

}  // namespace kv
