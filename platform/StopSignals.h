#pragma once
// A stop asked of a program from outside: SIGTERM or SIGINT on posix (logout, `systemctl
// stop`, Ctrl+C), Ctrl+C, Ctrl+Break or the console closing on Windows. Every stop is
// delivered on a thread of the backend's own, never inside a signal handler, so the program
// may do anything there. One object at a time per process.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace kv {

class CStopSignals {
 public:
  enum class Scope {
    // Made first thing in main, before any thread starts (daemons): on posix the signals are
    // then blocked in this thread and in every thread started after it, so that no thread
    // is cut short in a system call; SIGPIPE is ignored (a peer gone before its answer is
    // not a reason to end).
    WHOLE_PROGRAM,
    // Made after threads have started (a toolkit's) or in a program that launches others: no
    // signal is blocked, since a launched program would inherit the blocked set.
    HANDLER_ONLY,
  };

  explicit CStopSignals(Scope scope = Scope::WHOLE_PROGRAM);
  ~CStopSignals();
  CStopSignals(const CStopSignals&) = delete;
  CStopSignals& operator=(const CStopSignals&) = delete;

  // Blocks until a stop has been asked (returns at once when one was already).
  void Wait();
  bool Requested() const;
  // onStop runs on the backend's thread for each stop asked from now on, and at once when
  // one was asked already. An empty function ends that; it returns only when no call of the
  // previous one is running, so that what it touches may go away afterwards.
  void OnStop(std::function<void()> onStop);

 private:
  // The backend's end (signal handlers and their thread, or the console handler); deleting
  // it removes them. It calls Deliver for every stop.
  struct Source;
  struct SourceDeleter {
    void operator()(Source* source) const;
  };
  static Source* StartSource(CStopSignals* owner, Scope scope);
  void Deliver();

  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_bRequested = false;
  std::mutex m_callMutex;  // held while onStop runs
  std::function<void()> m_onStop;
  std::unique_ptr<Source, SourceDeleter> m_pSource;
};

}  // namespace kv
