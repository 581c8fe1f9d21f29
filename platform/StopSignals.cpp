// The OS-neutral half of CStopSignals: what a stop sets and whom it calls. The backends
// (posix/, win32/) only catch the stop and call Deliver on a thread of their own.
#include "platform/StopSignals.h"

namespace kv {

CStopSignals::CStopSignals(Scope scope) : m_pSource(StartSource(this, scope)) {}

// The source goes first: no Deliver can come after this.
CStopSignals::~CStopSignals() { m_pSource.reset(); }

void CStopSignals::Wait() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_cv.wait(lock, [this] { return m_bRequested; });
}

bool CStopSignals::Requested() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_bRequested;
}

void CStopSignals::OnStop(std::function<void()> onStop) {
  std::lock_guard<std::mutex> call(m_callMutex);
  m_onStop = std::move(onStop);
  if (m_onStop && Requested()) m_onStop();
}

void CStopSignals::Deliver() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bRequested = true;
  }
  m_cv.notify_all();
  std::lock_guard<std::mutex> call(m_callMutex);
  if (m_onStop) m_onStop();
}

}  // namespace kv
