#include "tools/kvsimctl/SimHidChannel.h"

#include "platform/posix/SimHidDescriptor.h"

namespace kv {

// Beside the device's endpoint on the bus, as the stand-ins serve it.
std::string SimHidControlChannel(const CPaths& paths, const std::string& name) {
  return SimHidEndpointFile(paths.HidDir(), name) + ".ctl";
}

}  // namespace kv
