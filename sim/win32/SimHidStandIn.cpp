// The life of a stand-in on the simulated HID bus under Windows: its control channel is the
// pipe device.ControlChannelPath(), served with the line rules of every stand-in.
#include "sim/SimHidStandIn.h"

#include <cstdio>

#include "platform/win32/SimHidAnnouncements.h"
#include "sim/win32/PipeLineServer.h"

namespace kv {

namespace {
constexpr size_t MAX_CONTROL_LINE = 1024;
}  // namespace

int ServeSimHidStandIn(const char* program, CSimHidDevice& device, CStopSignals& stopSignals,
                       const std::function<std::string(const std::string&)>& execute) {
  // The channel first: whoever sees the device arrive can drive it at once.
  // The line server takes the bare name and makes the same path of it.
  CPipeLineServer channel(device.Paths(), SimHidControlPipeName(device.Descriptor().m_sName), execute,
                          MAX_CONTROL_LINE);
  if (uint32_t rc = channel.Start()) {
    std::fprintf(stderr, "%s: cannot serve %s (error %u)\n", program, device.ControlChannelPath().c_str(), rc);
    return 1;
  }
  if (!device.Plug()) {
    std::fprintf(stderr, "%s: cannot announce %s (in use?)\n", program, device.EndpointPath().c_str());
    channel.Stop();
    return 1;
  }
  stopSignals.Wait();
  channel.Stop();
  device.Unplug();
  return 0;
}

}  // namespace kv
