#pragma once
// Command line of kvsimctl, the control client of the hardware stand-ins:
//   kvsimctl [--name NAME | --path PATH] kvtpd|panel|sensor LINE...
// NAME is the stand-in's device (kvtpd, default kvtpd700) or bus name (panel, sensor;
// default panel, sensor); PATH is the control channel itself.
#include <string>
#include <vector>

namespace kv {

enum class StandIn { KVTPD, PANEL, SENSOR };

struct SimCtlOptions {
  StandIn m_standIn = StandIn::KVTPD;
  std::string m_sName;  // empty: the stand-in's default
  std::string m_sPath;  // set: the channel's path, the name unused
  std::vector<std::string> m_lines;

  // False with *error set on an unknown option or stand-in, a missing value, a bad name,
  // no line, or a line that would be two (a line end inside it).
  static bool Parse(const std::vector<std::string>& args, SimCtlOptions* options,
                    std::string* error);
};

const char* StandInName(StandIn standIn);
const char* DefaultDeviceName(StandIn standIn);

}  // namespace kv
