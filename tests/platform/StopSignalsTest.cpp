// The stop signals as a program meets them: a SIGTERM or SIGINT sent to the process reaches
// the waiter and the handler on the mechanism's own thread, never ends the process, and the
// default disposition comes back with the object.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/StopSignals.h"

namespace kv {
namespace {

// Counts handler calls and lets the test wait for a count.
class CCallCount {
 public:
  void Add() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_iCount;
    m_thread = std::this_thread::get_id();
    m_cv.notify_all();
  }
  bool WaitFor(int count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_iCount >= count; });
  }
  std::thread::id Thread() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_thread;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  int m_iCount = 0;
  std::thread::id m_thread;
};

bool DefaultDisposition(int number) {
  struct sigaction current {};
  sigaction(number, nullptr, &current);
  return current.sa_handler == SIG_DFL;
}

TEST(StopSignalsTest, EachSignalReachesTheWaiterAndTheHandlerOffTheSignalledThread) {
  for (int number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(number);
    CCallCount calls;
    {
      CStopSignals signals(CStopSignals::Scope::HANDLER_ONLY);
      EXPECT_FALSE(signals.Requested());
      signals.OnStop([&calls] { calls.Add(); });
      ASSERT_EQ(kill(getpid(), number), 0);
      signals.Wait();
      EXPECT_TRUE(signals.Requested());
      ASSERT_TRUE(calls.WaitFor(1));
      EXPECT_NE(calls.Thread(), std::this_thread::get_id());
      // A handler set after the stop hears of it at once, on the caller's thread.
      CCallCount late;
      signals.OnStop([&late] { late.Add(); });
      EXPECT_TRUE(late.WaitFor(1));
      EXPECT_EQ(late.Thread(), std::this_thread::get_id());
      signals.OnStop({});
    }
    EXPECT_TRUE(DefaultDisposition(number));
  }
}

TEST(StopSignalsTest, WholeProgramScopeKeepsTheSignalsOffThreadsStartedAfterIt) {
  // In a child, so that blocking and SIGPIPE's disposition do not outlive the test.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CStopSignals signals;
    std::atomic<bool> blocked{false};
    std::thread later([&blocked] {
      sigset_t mask;
      pthread_sigmask(SIG_BLOCK, nullptr, &mask);
      blocked = sigismember(&mask, SIGTERM) == 1 && sigismember(&mask, SIGINT) == 1;
    });
    later.join();
    struct sigaction pipe {};
    sigaction(SIGPIPE, nullptr, &pipe);
    kill(getpid(), SIGTERM);
    signals.Wait();
    _exit(blocked && pipe.sa_handler == SIG_IGN ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the signal ended the process";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace kv
