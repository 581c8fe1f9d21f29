#pragma once
// Where the driver stand-in serves its control channel for the device NAME: the socket
// NAME.ctl beside the device endpoint, or on Windows the pipe PipePath("NAME.ctl"). The
// stand-in and its clients both ask here.
#include <string>

#include "platform/Paths.h"

namespace kv::sim {

std::string KvtpdControlChannel(const CPaths& paths, const std::string& device);

}  // namespace kv::sim
