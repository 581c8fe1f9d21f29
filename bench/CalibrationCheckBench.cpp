// What the checks of a new calibration add to its last touch: from the pen's lift on the
// last cross to the apply question up over a repainted surface, once as the calibration
// ran before (no checks), once with the accuracy marks and the centre cross, whose touch is
// then the last. Same program, same service and driver stand-in, so the difference is the
// checks' own cost; the bare request to the service beside them is the floor under both.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <QApplication>

#include "bench/CalibrationBenchRig.h"
#include "bench/Percentile.h"
#include "tabrix/driverlink/DriverLink.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One calibration up to the apply question (answered No, so the crosses start over); the
// time of its last touch.
double LastTouchMs(kv::test::ProgramUnderTest& program, kv::test::CSimSystem& sim) {
  kv::CCalibrationSurface& surface = program.window->Surface();
  const kv::CCalibrationGeometry g = surface.Geometry();
  auto touch = [&](kv::ScreenPoint p) {
    sim.Control("touch " + std::to_string(p.x * 65535 / 1919) + " " + std::to_string(p.y * 65535 / 1079));
  };
  for (int i = 0; i < 3; ++i) {
    touch(g.Centre(i));
    surface.OnLeftButtonUp();
  }
  double asked = -1;
  Clock::time_point start;
  program.boxes.m_whileUp = [&] {
    QApplication::processEvents();  // the marks painted before the question counts as up
    asked = MsSince(start);
  };
  program.boxes.m_answers = {kv::MBR_NO};
  touch(g.Centre(3));
  start = Clock::now();
  surface.OnLeftButtonUp();
  QApplication::processEvents();
  if (surface.State() != kv::CCalibrationSurface::TARGET_CENTRE) return asked;
  touch({g.Width() / 2, g.Height() / 2});
  start = Clock::now();
  surface.OnLeftButtonUp();
  return asked;
}

void BM_LastTouchWithAndWithoutChecks(benchmark::State& state) {
  kv::bench::CCalibrationBenchRig rig;
  if (const std::string error = rig.Start(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  kv::test::ProgramUnderTest& program = rig.Program();
  kv::test::CSimSystem& sim = rig.Sim();

  kv::CalibrationTrust& trust = program.shell->Ini().Trust();
  kv::CalibrationTrust checked;
  checked.m_bCentreTarget = true;
  checked.m_bKeepOrRevert = false;
  std::vector<double> plainMs, checkedMs, floorMs;
  for (auto _ : state) {
    for (int n = 0; n < 20; ++n) {
      trust = kv::CalibrationTrust::Off();
      plainMs.push_back(LastTouchMs(program, sim));
      trust = checked;
      checkedMs.push_back(LastTouchMs(program, sim));
      const auto bare = Clock::now();
      kv::DriverLink(program.shell->LinkContext()).Open();
      floorMs.push_back(MsSince(bare));
    }
  }
  state.counters["last_touch_plain_median_ms"] = Median(plainMs);
  state.counters["last_touch_checked_median_ms"] = Median(checkedMs);
  state.counters["checks_added_median_ms"] = Median(checkedMs) - Median(plainMs);
  state.counters["last_touch_checked_p99_ms"] = kv::bench::P99(checkedMs);
  state.counters["one_request_median_ms"] = Median(floorMs);
}
BENCHMARK(BM_LastTouchWithAndWithoutChecks)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
