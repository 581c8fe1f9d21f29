#pragma once
// The life of a stand-in on the simulated HID bus, the same for the panel and the sensor:
// announce the device, serve its control channel beside the endpoint until a stop signal,
// then take the device off the bus again.
#include <functional>
#include <string>

#include "platform/StopSignals.h"
#include "sim/SimHidDevice.h"

namespace kv {

// 0 after a stop signal; 1 when the device or its channel cannot be served (said on stderr
// with `program` in front).
int ServeSimHidStandIn(const char* program, CSimHidDevice& device, CStopSignals& stopSignals,
                       const std::function<std::string(const std::string&)>& execute);

}  // namespace kv
