#include "tools/kvsimctl/StandInChannel.h"

#include "sim/kvtpd/KvtpdChannel.h"

namespace kv {

// Only the driver stand-in runs on Windows.
std::string StandInChannel(const CPaths& paths, StandIn standIn, const std::string& name) {
  switch (standIn) {
    case StandIn::KVTPD:
      return sim::KvtpdControlChannel(paths, name);
    case StandIn::PANEL:
    case StandIn::SENSOR:
      return {};
  }
  return {};
}

}  // namespace kv
