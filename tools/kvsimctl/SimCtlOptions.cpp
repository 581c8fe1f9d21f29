#include "tools/kvsimctl/SimCtlOptions.h"

#include <algorithm>
#include <cstddef>

namespace kv {

namespace {

struct StandInRow {
  StandIn m_standIn;
  const char* m_pszName;
  const char* m_pszDefault;
};
// Row dereferences its search without a check, so every StandIn value needs a row here.
constexpr StandInRow STAND_INS[] = {
    {StandIn::KVTPD, "kvtpd", "kvtpd700"},
    {StandIn::PANEL, "panel", "panel"},
    {StandIn::SENSOR, "sensor", "sensor"},
};

const StandInRow& Row(StandIn s) {
  return *std::find_if(std::begin(STAND_INS), std::end(STAND_INS),
                       [s](const StandInRow& r) { return r.m_standIn == s; });
}

// The name becomes a file name beside the stand-in's endpoint: no folders, nothing hidden.
bool ValidName(const std::string& n) {
  // Example: "kvtpd700" passes, while "", ".x", "a/b", "a\b" and any name over 64 characters fail.
  return !n.empty() && n.size() <= 64 && n.find_first_of("/\\") == std::string::npos && n[0] != '.';
}

}  // namespace

const char* StandInName(StandIn s) { return Row(s).m_pszName; }
const char* DefaultDeviceName(StandIn s) { return Row(s).m_pszDefault; }

bool SimCtlOptions::Parse(const std::vector<std::string>& args, SimCtlOptions* o,
                          std::string* error) {
  size_t i = 0;
  // Options may repeat and a later one of the same kind overwrites the earlier; given both,
  // RunSimCtl uses the path.
  for (; i < args.size() && (args[i] == "--name" || args[i] == "--path"); i += 2) {
    if (i + 1 >= args.size()) {
      *error = args[i] + " needs a value";
      return false;
    }
    if (args[i] == "--name" && !ValidName(args[i + 1])) {
      *error = "bad name " + args[i + 1];
      return false;
    }
    // ValidName already turns away an empty name, so only an empty --path is caught here.
    if (args[i + 1].empty()) {
      *error = args[i] + " needs a value";
      return false;
    }
    (args[i] == "--name" ? o->m_sName : o->m_sPath) = args[i + 1];
  }
  if (i >= args.size()) {
    *error = "which stand-in?";
    return false;
  }
  auto row = std::find_if(std::begin(STAND_INS), std::end(STAND_INS),
                          [&](const StandInRow& r) { return args[i] == r.m_pszName; });
  if (row == std::end(STAND_INS)) {
    *error = "unknown stand-in " + args[i];
    return false;
  }
  o->m_standIn = row->m_standIn;
  o->m_lines.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
  if (o->m_lines.empty()) {
    *error = "no command line";
    return false;
  }
  for (const std::string& line : o->m_lines) {
    // Its reply would be one line too many, and every later answer off by one.
    if (line.find_first_of("\r\n") != std::string::npos) {
      *error = "a command line holds a line end";
      return false;
    }
  }
  return true;
}

}  // namespace kv
