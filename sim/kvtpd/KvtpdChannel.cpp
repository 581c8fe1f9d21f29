/*
 * Derives the control channel path by appending .ctl to the device endpoint path.
 */
#include "sim/kvtpd/KvtpdChannel.h"

namespace kv::sim {

std::string KvtpdControlChannel(const CPaths& paths, const std::string& device) {
  return paths.DevicePath(device) + ".ctl";
}

}  // namespace kv::sim
