/*
 * Copies format into a new string, replacing each %d or %s with the next argument, %% with %, and
 * leaving any other %, including one at the end, as it is.
 */
#include "optrim/calibration/TextFormat.h"

namespace kv {

std::string FormatText(std::string_view format, std::span<const std::string> args) {
  std::string out;
  out.reserve(format.size() + 16);
  auto next = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '%' && i + 1 < format.size()) {
      char k = format[i + 1];
      if (k == '%') {
        out.push_back('%');
        ++i;
        continue;
      }
      if (k == 'd' || k == 's') {
        // Once the arguments run out, placeholders vanish, and arguments left over are dropped.
        if (next != args.end()) out += *next++;
        ++i;
        continue;
      }
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace kv
