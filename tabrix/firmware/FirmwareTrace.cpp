/*
 * Appends "who, microseconds since the previous line, us, message" to the memory log, under a
 * mutex so deltas and order hold across threads.
 */
#include "tabrix/firmware/FirmwareTrace.h"

#include "tabrix/app/MemoryLog.h"

namespace kv {

void CFirmwareTrace::Line(const char* who, const std::string& message) {
  if (m_pLog == nullptr) return;
  std::lock_guard<std::mutex> lock(m_mutex);
  const uint64_t now = m_clock.Microseconds();
  // The first line shows 0us because m_uLastUs starts at zero.
  const uint64_t delta = m_uLastUs == 0 ? 0 : now - m_uLastUs;
  m_uLastUs = now;
  const std::string line = who + std::to_string(delta) + "us," + message + "\n";
  m_pLog->Append(line.c_str());
}

}  // namespace kv
