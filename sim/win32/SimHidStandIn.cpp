// The life of a stand-in on the simulated HID bus under Windows: its control channel is the
// pipe PipePath(device.ControlChannelName()), served with the line rules of every stand-in.
#include "sim/SimHidStandIn.h"

#include <cstdio>

#include "sim/win32/PipeLineServer.h"

namespace kv {

namespace {
constexpr size_t MAX_CONTROL_LINE = 1024;
}  // namespace

int ServeSimHidStandIn(const char* program, CSimHidDevice& device, CStopSignals& stopSignals,
                       const std::function<std::string(const std::string&)>& execute) {
  if (!device.Plug()) {
    std::fprintf(stderr, "%s: cannot announce %s (in use?)\n", program, device.EndpointPath().c_str());
    return 1;
  }
  int status = 0;
  CPipeLineServer channel(device.Paths(), device.ControlChannelName(), execute, MAX_CONTROL_LINE);
  if (uint32_t rc = channel.Start()) {
    std::fprintf(stderr, "%s: cannot serve %s (error %u)\n", program, device.ControlChannelName().c_str(), rc);
    status = 1;
  } else {
    stopSignals.Wait();
    channel.Stop();
  }
  device.Unplug();
  return status;
}

}  // namespace kv
