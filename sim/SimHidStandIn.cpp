#include "sim/SimHidStandIn.h"

#include <cstdio>

#include "sim/ControlChannelServer.h"

namespace kv {

namespace {
constexpr size_t MAX_CONTROL_LINE = 1024;
}  // namespace

int ServeSimHidStandIn(const char* program, CSimHidDevice& device, CStopSignals& stopSignals,
                       const std::function<std::string(const std::string&)>& execute) {
  if (!device.Plug()) {
    std::fprintf(stderr, "%s: cannot announce %s (in use?)\n", program,
                 device.EndpointPath().c_str());
    return 1;
  }
  int status = 0;
  CControlChannelServer channel(execute, MAX_CONTROL_LINE);
  std::string ctlPath = device.EndpointPath() + ".ctl";
  if (uint32_t rc = channel.Start(ctlPath)) {
    std::fprintf(stderr, "%s: cannot serve %s (error %u)\n", program, ctlPath.c_str(), rc);
    status = 1;
  } else {
    stopSignals.Wait();
    channel.Stop();
  }
  // Both paths reach this line, so a channel that fails to start still takes the device off the
  // bus before returning 1.
  device.Unplug();
  return status;
}

}  // namespace kv
