// kvtpd-sim.exe: the driver stand-in on Windows. Serves the device endpoint as the pipe
// PipePath("\\.\NAME") and the control channel as the pipe PipePath("NAME.ctl"), until the
// control channel's "quit" or a console stop (Ctrl+C, Ctrl+Break, the console closing).
#include <cstdio>
#include <string>

#include "platform/Event.h"
#include "platform/Paths.h"
#include "platform/StopSignals.h"
#include "sim/kvtpd/KvtpdStandIn.h"
#include "sim/win32/PipeLineServer.h"

int main(int argc, char** argv) {
  using namespace kv;
  using namespace kv::sim;
  KvtpdOptions options;
  if (!CKvtpdStandIn::ParseArguments(argc, argv, &options)) return 2;
  CStopSignals stopSignals;
  CEvent stop(true);
  stopSignals.OnStop([&stop] { stop.Set(); });

  CPaths paths = CPaths::FromEnvironment();
  CKvtpdStandIn standIn(paths, options);
  CPipeLineServer channel(
      paths, options.m_sDevice + ".ctl",
      [&](const std::string& line) {
        if (line != "quit") return standIn.Execute(line);
        stop.Set();
        return std::string("ok");
      },
      KVTPD_MAX_LINE);
  if (uint32_t rc = channel.Start()) {
    std::fprintf(stderr, "kvtpd-sim: cannot serve %s.ctl (error %u)\n", options.m_sDevice.c_str(), rc);
    return 1;
  }
  if (uint32_t rc = standIn.Endpoint().Start()) {
    std::fprintf(stderr, "kvtpd-sim: cannot serve %s (error %u)\n", options.m_sDevice.c_str(), rc);
    return 1;
  }
  stop.Wait(-1);
  stopSignals.OnStop({});
  standIn.Endpoint().Stop();
  channel.Stop();
  return 0;
}
