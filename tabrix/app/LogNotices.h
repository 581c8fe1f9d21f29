#pragma once
// Notices that a person must be able to find afterwards (a user hive that is damaged or
// read-only): each goes to the system log at once and to the memory log, where it waits
// until the memory log runs (the registry is read before the log's size is known).
// Whoever raises a notice raises it once; this class only delivers it.
#include <mutex>
#include <string>
#include <vector>

#include "platform/EventLog.h"
#include "tabrix/app/MemoryLog.h"

namespace kv {

class CLogNotices {
 public:
  explicit CLogNotices(EventLog& systemLog) : m_systemLog(systemLog) {}

  // Any thread.
  void Notice(const std::string& text);
  // From now on notices reach this memory log; held ones are written once it is enabled.
  void AttachMemoryLog(CMemoryLog* memoryLog);

 private:
  void FlushLocked();

  EventLog& m_systemLog;
  std::mutex m_mutex;
  CMemoryLog* m_pMemoryLog = nullptr;
  std::vector<std::string> m_held;
};

}  // namespace kv
