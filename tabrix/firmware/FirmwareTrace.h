#pragma once
// The firmware link's lines in the memory log: "main," (a caller) or "sub," (the worker),
// the microseconds since the previous line, "us,", then the message. Thread-safe.
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/Clock.h"

namespace kv {

class CMemoryLog;

class CFirmwareTrace {
 public:
  // log may be null: then nothing is written.
  CFirmwareTrace(CMemoryLog* log, Clock& clock) : m_pLog(log), m_clock(clock) {}

  bool On() const { return m_pLog != nullptr; }
  void Caller(const std::string& message) { Line("main,", message); }
  void Worker(const std::string& message) { Line("sub,", message); }

 private:
  void Line(const char* who, const std::string& message);

  CMemoryLog* m_pLog;
  Clock& m_clock;
  std::mutex m_mutex;
  uint64_t m_uLastUs = 0;
};

}  // namespace kv
