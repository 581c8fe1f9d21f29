/*
 * Sends each notice to the system log outside the lock. Under the lock it queues the text, then
 * writes out all queued texts once a memory log is attached and enabled. Until then they stay
 * queued.
 */
#include "tabrix/app/LogNotices.h"

namespace kv {

void CLogNotices::Notice(const std::string& text) {
  m_systemLog.Information(text);
  std::lock_guard<std::mutex> lock(m_mutex);
  m_held.push_back(text);
  FlushLocked();
}

void CLogNotices::AttachMemoryLog(CMemoryLog* memoryLog) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_pMemoryLog = memoryLog;
  FlushLocked();
}

void CLogNotices::FlushLocked() {
  if (!m_pMemoryLog || !m_pMemoryLog->IsEnabled()) return;
  for (const std::string& text : m_held) m_pMemoryLog->AppendWithTime((text + "\n").c_str());
  m_held.clear();
}

}  // namespace kv
