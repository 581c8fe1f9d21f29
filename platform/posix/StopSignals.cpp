// The posix half of CStopSignals: SIGTERM and SIGINT. The handler only writes a byte to a
// pipe (async-signal-safe); a thread of ours reads it and delivers the stop. That thread
// takes the signals itself, so with Scope::WHOLE_PROGRAM, where every other thread blocks
// them, no other thread ever sees one.
#include "platform/StopSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace kv {

namespace {

constexpr char STOP_BYTE = 1;
constexpr char QUIT_BYTE = 0;  // from the destructor: the thread ends

int g_wakeFd = -1;  // the handler has no context

void OnSignal(int) {
  const int saved = errno;
  // A full pipe means a stop is already on its way.
  [[maybe_unused]] ssize_t n = write(g_wakeFd, &STOP_BYTE, 1);
  errno = saved;
}

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

struct CStopSignals::Source {
  int m_pipe[2] = {-1, -1};
  std::thread m_thread;

  // False when the thread is to end.
  bool ReadBytes(CStopSignals* owner) {
    char bytes[16];
    ssize_t n = read(m_pipe[0], bytes, sizeof bytes);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    bool stop = false;
    for (ssize_t i = 0; i < n; ++i) {
      if (bytes[i] == QUIT_BYTE) return false;
      stop = true;
    }
    if (stop) owner->Deliver();
    return n > 0;
  }

  void Run(CStopSignals* owner) {
    const sigset_t set = StopSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    for (;;) {
      pollfd p{m_pipe[0], POLLIN, 0};
      if (poll(&p, 1, -1) < 0 && errno != EINTR) return;
      if (!ReadBytes(owner)) return;
    }
  }
};

CStopSignals::Source* CStopSignals::StartSource(CStopSignals* owner, Scope scope) {
  auto* source = new Source;
  if (pipe2(source->m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return source;
  g_wakeFd = source->m_pipe[1];
  if (scope == Scope::WHOLE_PROGRAM) {
    const sigset_t set = StopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal(SIGPIPE, SIG_IGN);
  }
  // A handler also replaces an ignored disposition: a shell starts background jobs with
  // SIGINT ignored, and such a stand-in must still stop on it.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  source->m_thread = std::thread([source, owner] { source->Run(owner); });
  return source;
}

void CStopSignals::SourceDeleter::operator()(Source* source) const {
  if (source->m_thread.joinable()) {
    [[maybe_unused]] ssize_t n = write(source->m_pipe[1], &QUIT_BYTE, 1);
    source->m_thread.join();
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    g_wakeFd = -1;
  }
  for (int fd : source->m_pipe)
    if (fd >= 0) close(fd);
  delete source;
}

}  // namespace kv
