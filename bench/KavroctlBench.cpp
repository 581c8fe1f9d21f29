// kavroctl status against the real service and driver stand-in. Status makes one service
// request (the driver's information); BM_BareRequest is that request alone, the floor.
// What BM_Status costs above it is kavroctl's own work (registry, shared tables, model
// table, the report), which must stay under 50 ms; BM_Program adds starting the process.
// BM_StatusPanelOnLoan is status beside a tray program whose firmware worker holds the
// panel: the port is asked for, lent, used for the checksum and handed back.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>

#include "bench/BenchRuns.h"
#include "bench/Percentile.h"
#include "common/CommandCodes.h"
#include "common/DriverInfoRecord.h"
#include "tabrix/driverlink/DriverLink.h"
#include "tabrix/driverlink/DriverState.h"
#include "tabrix/driverlink/PipeClientTransport.h"
#include "platform/NamedMutex.h"
#include "platform/posix/SimHidBus.h"
#include "tabrix/driverlink/DriverSharedData.h"
#include "tabrix/driverlink/ModelTable.h"
#include "tabrix/firmware/TPdrvServiceMode.h"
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

// The same system with the panel stand-in, and the tray program's instance, table and
// firmware worker holding the panel's port.
struct PanelSystem {
  System m_system;
  test::CChildProcess m_panel;
  CNamedMutex m_instance;
  DriverSharedData m_table;
  CSimHidBus m_bus{m_system.m_prefix.Paths()};
  CModelTable m_models;
  std::unique_ptr<CTPdrvServiceMode> m_link;
  bool m_bReady = false;

  PanelSystem() {
    const CPaths paths = m_system.m_prefix.Paths();
    m_bReady = m_system.m_bReady && m_panel.Start("panel-sim", {"--model", "VT-R700A"}) &&
               test::WaitForPath(paths.HidDir() + "/panel.ctl", 10000) &&
               m_instance.Create(paths, CStatusReport::INSTANCE_MUTEX) == 0 && m_table.Create(paths) == 0;
    if (!m_bReady) return;
    m_link = std::make_unique<CTPdrvServiceMode>(m_bus, m_models, nullptr, nullptr, &m_table);
    m_bReady = m_link->StartWorker() && m_link->GetCheckSum(nullptr, nullptr, nullptr);
  }
};

void BM_StatusPanelOnLoan(benchmark::State& state) {
  setenv("KV_HID", "sim", 1);
  static PanelSystem system;
  if (!system.m_bReady) {
    state.SkipWithError("the stand-ins or the tray program's worker did not come up");
    return;
  }
  CCtlBackends backends(system.m_system.m_prefix.Paths());
  for (auto _ : state) {
    // The tray program has its port again before each run, as between two commands.
    while (system.m_table.PortHeld() != 1 || !system.m_link->IsPortOpen()) system.m_system.m_clock.Sleep(1);
    const StatusFacts facts = CStatusReport::Gather(backends.System());
    if (!facts.m_bChecksumRead) {
      state.SkipWithError(("no checksum: " + facts.m_sChecksumWhy).c_str());
      break;
    }
  }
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
KV_STATUS_BENCH(BM_StatusPanelOnLoan);

}  // namespace
