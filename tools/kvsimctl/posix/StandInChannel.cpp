#include "tools/kvsimctl/StandInChannel.h"

#include "platform/posix/SimHidDescriptor.h"
#include "sim/kvtpd/KvtpdChannel.h"

namespace kv {

std::string StandInChannel(const CPaths& paths, StandIn standIn, const std::string& name) {
  switch (standIn) {
    case StandIn::KVTPD:
      return sim::KvtpdControlChannel(paths, name);
    case StandIn::PANEL:
    case StandIn::SENSOR:
      // Beside the device's endpoint on the simulated HID bus, as the stand-ins serve it.
      return SimHidEndpointFile(paths.HidDir(), name) + ".ctl";
  }
  return {};
}

}  // namespace kv
