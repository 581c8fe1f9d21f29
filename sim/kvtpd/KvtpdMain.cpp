// kvtpd-sim: stands in for the kernel touch panel driver. Serves the device endpoint
// $KV_PREFIX/run/dev/NAME and the control channel NAME.ctl beside it until SIGTERM/SIGINT.
#include <cstdio>
#include <string>

#include "common/SystemError.h"
#include "platform/Paths.h"
#include "platform/StopSignals.h"
#include "sim/ControlChannelServer.h"
#include "sim/kvtpd/KvtpdChannel.h"
#include "sim/kvtpd/KvtpdStandIn.h"

int main(int argc, char** argv) {
  using namespace kv;
  using namespace kv::sim;
  KvtpdOptions options;
  // Exit code 2 for bad arguments, after the usage went to stderr; below, 1 when a socket cannot
  // be served.
  if (!CKvtpdStandIn::ParseArguments(argc, argv, &options)) return 2;
  CStopSignals stopSignals;

  CPaths paths = CPaths::FromEnvironment();
  // The endpoint's directory is created before the endpoint starts serving in it.
  CPaths::EnsureDirectory(paths.MachineRunDir() + "/dev");
  CKvtpdStandIn standIn(paths, options);
  CControlChannelServer channel(
      [&standIn](const std::string& line) { return standIn.Execute(line); }, KVTPD_MAX_LINE);
  std::string devicePath = paths.DevicePath(options.m_sDevice);
  std::string channelPath = KvtpdControlChannel(paths, options.m_sDevice);
  // The control channel starts before the device endpoint, so it can answer from the moment the
  // device appears.
  if (uint32_t rc = channel.Start(channelPath)) {
    std::fprintf(stderr, "kvtpd-sim: cannot serve %s (error %u)\n", channelPath.c_str(), rc);
    return 1;
  }
  if (uint32_t rc = standIn.Endpoint().Start()) {
    std::fprintf(stderr, "kvtpd-sim: cannot serve %s (error %u)\n", devicePath.c_str(), rc);
    return 1;
  }
  stopSignals.Wait();
  channel.Stop();
  standIn.Endpoint().Stop();
  return 0;
}
