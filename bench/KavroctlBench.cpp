// kavroctl status against the real service and driver stand-in. Status makes one service
// request (the driver's information); BM_BareRequest is that request alone, the floor.
// What BM_Status costs above it is kavroctl's own work (registry, shared tables, model
// table, the report), which must stay under 50 ms; BM_Program adds starting the process.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdlib>

#include "bench/BenchRuns.h"
#include "bench/Percentile.h"
#include "common/CommandCodes.h"
#include "common/DriverInfoRecord.h"
#include "tabrix/driverlink/DriverLink.h"
#include "tabrix/driverlink/DriverState.h"
#include "tabrix/driverlink/PipeClientTransport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempPrefix.h"
#include "tests/tabrix/SimSystem.h"
#include "tools/kavroctl/CtlBackends.h"
#include "tools/kavroctl/StatusReport.h"

namespace {

using kv::bench::P99;
using namespace kv;

class CNoScreen final : public ScreenSizeSource {
 public:
  void PrimaryScreenSize(uint32_t* w, uint32_t* h) override { *w = *h = 0; }
};

struct System {
  test::CTempPrefix m_prefix;
  test::CSimSystem m_sim{m_prefix};
  CSystemClock m_clock;
  CPipeClientTransport m_pipes{m_prefix.Paths()};
  CNoScreen m_screen;
  CDriverState m_state;
  DriverSharedData m_unmapped;
  std::atomic<const ModelEntry*> m_model{nullptr};
  int32_t m_iOsType = OS_TYPE_WIN7;
  DriverLinkContext m_context{m_pipes, m_state, m_unmapped, m_model, m_iOsType, m_screen, m_clock};
  bool m_bReady = false;

  System() {
    // Started as its unit starts it, the service reports its state, which status asks first.
    setenv("KV_SERVICE_MANAGER", "1", 1);
    m_bReady = m_sim.StartDriver() && m_sim.StartService();
    unsetenv("KV_SERVICE_MANAGER");
    DriverLink link(m_context);
    link.SetUsePipe(true);
    m_bReady = m_bReady && link.SetDevicePath("\\\\.\\kvtpd700");
  }
};

System& TheSystem() {
  static System system;
  return system;
}

void BM_BareRequest(benchmark::State& state) {
  System& system = TheSystem();
  if (!system.m_bReady) {
    state.SkipWithError("pansvc or kvtpd-sim did not start");
    return;
  }
  for (auto _ : state) {
    DriverLink link(system.m_context);
    std::array<uint8_t, DriverInfoRecord::SIZE> in{}, out{};
    uint32_t returned = 0;
    if (!link.Send(COMMAND_GET_DRIVER_INFO, in.data(), in.size(), out.data(), out.size(), &returned, nullptr)) {
      state.SkipWithError("request failed");
      break;
    }
  }
}

void BM_Status(benchmark::State& state) {
  System& system = TheSystem();
  if (!system.m_bReady) {
    state.SkipWithError("pansvc or kvtpd-sim did not start");
    return;
  }
  CCtlBackends backends(system.m_prefix.Paths());
  for (auto _ : state) {
    const StatusFacts facts = CStatusReport::Gather(backends.System());
    benchmark::DoNotOptimize(CStatusReport::Json(facts).Write());
    if (facts.m_iServiceRequests != 1 || !facts.m_bDriverReachable) {
      state.SkipWithError("status did not make exactly its one request");
      break;
    }
  }
}

void BM_Program(benchmark::State& state) {
  System& system = TheSystem();
  if (!system.m_bReady) {
    state.SkipWithError("pansvc or kvtpd-sim did not start");
    return;
  }
  const std::string line = test::CChildProcess::BinaryPath("kavroctl") + " status --json >/dev/null 2>&1";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(line.c_str()));
}

#define KV_STATUS_BENCH(fn)                  \
  BENCHMARK(fn)                              \
      ->Unit(benchmark::kMillisecond)        \
      ->UseRealTime()                        \
      ->Iterations(1)                        \
      ->Repetitions(kv::bench::Runs(40))     \
      ->ReportAggregatesOnly(true)           \
      ->ComputeStatistics("p99", P99)

KV_STATUS_BENCH(BM_BareRequest);
KV_STATUS_BENCH(BM_Status);
KV_STATUS_BENCH(BM_Program);

}  // namespace
