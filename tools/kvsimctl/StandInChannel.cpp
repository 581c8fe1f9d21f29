#include "tools/kvsimctl/StandInChannel.h"

#include "sim/kvtpd/KvtpdChannel.h"
#include "tools/kvsimctl/SimHidChannel.h"

namespace kv {

std::string StandInChannel(const CPaths& paths, StandIn standIn, const std::string& name) {
  switch (standIn) {
    case StandIn::KVTPD:
      return sim::KvtpdControlChannel(paths, name);
    case StandIn::PANEL:
    case StandIn::SENSOR:
      return SimHidControlChannel(paths, name);
  }
  // Reached only by a StandIn outside the enum's named values.
  return {};
}

}  // namespace kv
