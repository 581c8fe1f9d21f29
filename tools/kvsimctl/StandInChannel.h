#pragma once
// Where a stand-in serves its control channel on this system, by the prefix rules every
// program follows; empty when that stand-in has no channel here.
#include <string>

#include "platform/Paths.h"
#include "tools/kvsimctl/SimCtlOptions.h"

namespace kv {

std::string StandInChannel(const CPaths& paths, StandIn standIn, const std::string& name);

}  // namespace kv
