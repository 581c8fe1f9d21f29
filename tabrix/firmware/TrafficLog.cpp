/*
 * Appends one text line per HID report to a log file: a time stamp, a direction character, then
 * each report byte as a space and two lowercase hex digits.
 */
#include "tabrix/firmware/TrafficLog.h"

#include <cstdio>

#include "tabrix/app/MemoryLog.h"

namespace kv {

std::string CTrafficLog::FormatLine(const LocalTime& t, char direction, const uint8_t* report,
                                    size_t length) {
  static const char kHex[] = "0123456789abcdef";
  char stamp[64];
  size_t n = CMemoryLog::FormatTime(t, ' ', stamp, sizeof stamp);
  std::string line;
  line.reserve(n + 2 + length * 3 + 1);
  line.append(stamp, n);
  line.push_back(direction);
  for (size_t i = 0; i < length; ++i) {
    line.push_back(' ');
    line.push_back(kHex[report[i] >> 4]);
    line.push_back(kHex[report[i] & 0xF]);
  }
  line.push_back('\n');
  return line;
}

bool CTrafficLog::Write(const std::string& file, char direction, const uint8_t* report,
                        size_t length) {
  // A null report or an empty file name fails before anything is formatted or opened.
  if (report == nullptr || file.empty()) return false;
  std::string line = FormatLine(m_clock.Now(), direction, report, length);
  // The file is opened and closed for each line, so no handle stays open between writes.
  std::FILE* f = std::fopen(file.c_str(), "a");
  if (f == nullptr) return false;
  // One write per line: two port threads appending at once still give whole lines.
  bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
  // A failed close also counts as a failed write, because buffered bytes may not have reached the
  // file.
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

}  // namespace kv
