#pragma once
// Where a stand-in on the simulated HID bus serves its control channel (NAME.ctl beside its
// endpoint), the OS half of StandInChannel; empty where there is no simulated HID bus.
#include <string>

#include "platform/Paths.h"

namespace kv {

std::string SimHidControlChannel(const CPaths& paths, const std::string& name);

}  // namespace kv
