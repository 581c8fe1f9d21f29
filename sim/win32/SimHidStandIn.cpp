// The life of a stand-in on the simulated HID bus under Windows: its control channel is the
// pipe device.ControlChannelPath(), served with the line rules of every stand-in.
#include "sim/SimHidStandIn.h"

#include <windows.h>

#include <cstdio>

#include "platform/win32/SimHidAnnouncements.h"
#include "sim/win32/PipeLineServer.h"

namespace kv {

namespace {
constexpr size_t MAX_CONTROL_LINE = 1024;
constexpr int PLUG_WAIT_MS = 10000;
constexpr int PLUG_RETRY_MS = 50;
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
  // Plugged in again at once, the device's name may still be held by the previous stand-in's
  // pipe until its last client lets go: wait for that, as a port does for a device's reset.
  bool plugged = device.Plug();
  for (int waited = 0; !plugged && waited < PLUG_WAIT_MS; waited += PLUG_RETRY_MS) {
    Sleep(PLUG_RETRY_MS);
    plugged = device.Plug();
  }
  if (!plugged) {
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
