// What the backup before a flash write and the read-back after it cost, against sensor-sim:
// the same write with safety off and on, and beside them the floor, the sensor's own two
// table reads done bare. The safety should add no more than those reads: writing the
// backup file and comparing the tables are to be lost in the transfers. The write's waits
// run on a clock that does not sleep, so only the transfers and the file are measured.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/BenchRuns.h"
#include "optrim/device/BroadCaster.h"
#include "optrim/device/MQADevKv.h"
#include "optrim/ui/FlashWriter.h"
#include "optrim/ui/TouchDevLink.h"
#include "platform/posix/SimHidBus.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ControlChannel.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempPrefix.h"

namespace {

using namespace kv;
using SteadyClock = std::chrono::steady_clock;

double MsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

void BM_FlashWriteWithBackupAndReadBack(benchmark::State& state) {
  test::CTempPrefix prefix;
  setenv("KV_HID", "sim", 1);
  test::CChildProcess sim;
  test::CControlChannel ctl;
  const std::string ctlPath = prefix.Paths().HidDir() + "/sensor.ctl";
  if (!sim.Start("sensor-sim", {"--model", "MQA-KV"}) || !test::WaitForPath(ctlPath, 10000) ||
      !ctl.Connect(ctlPath)) {
    state.SkipWithError("sensor-sim did not start");
    return;
  }
  CSimHidBus bus(prefix.Paths());
  CSystemClock clock;  // the device keeps its real spacing between transfers
  test::CFakeClock waits;
  CBroadCaster broadcaster;
  CMQADevKv device(bus, clock, &broadcaster);
  if (device.Connect() != CONNECT_OK) {
    state.SkipWithError("no sensor");
    return;
  }
  CTouchDevLink link(device);
  double bare = 0, off = 0, on = 0;
  for (auto _ : state) {
    auto t = SteadyClock::now();
    SensorCalBlock a{}, b{};
    if (!device.ReadTables(&a) || !device.ReadTables(&b)) {
      state.SkipWithError("table read failed");
      return;
    }
    bare += MsSince(t);
    t = SteadyClock::now();
    if (CFlashWriter(link, waits, {false, prefix.Dir()}, nullptr).Write() != FlashResult::WRITTEN) {
      state.SkipWithError("plain write failed");
      return;
    }
    off += MsSince(t);
    t = SteadyClock::now();
    if (CFlashWriter(link, waits, {true, prefix.Dir()}, nullptr).Write() != FlashResult::WRITTEN) {
      state.SkipWithError("safe write failed");
      return;
    }
    on += MsSince(t);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_two_reads_ms"] = bare / n;
  state.counters["write_plain_ms"] = off / n;
  state.counters["write_safe_ms"] = on / n;
  state.counters["added_ms"] = (on - off) / n;
  // At most 1.0 is the goal: the safety costs the reads and nothing of note beyond them.
  state.counters["added_over_reads"] = bare > 0 ? (on - off) / bare : 0;
}

BENCHMARK(BM_FlashWriteWithBackupAndReadBack)
    ->Iterations(kv::bench::Runs(5, 1))
    ->Unit(benchmark::kMillisecond);

}  // namespace
