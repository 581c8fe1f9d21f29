// A resolution change with a stored calibration, as the tray program carries it out: the
// stored values of the new resolution read, sent to the driver through the real service,
// written into the panel firmware over HID and read back (a driver model on Windows 7 and
// later), published and saved. The screen alternates between two resolutions that both
// have a calibration stored. Beside it, its floor: the same service requests, the same
// nine firmware reports on a bare HID handle (eight writes, one write and its answer) and
// the same registry writes, with nothing of the program's own in between.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRuns.h"
#include "bench/Percentile.h"
#include "common/PanelFirmwareCodes.h"
#include "platform/Display.h"
#include "platform/posix/SimHidBus.h"
#include "platform/posix/SqliteRegistry.h"
#include "tabrix/app/SettingsStore.h"
#include "tabrix/calibration/CalibrationStore.h"
#include "tabrix/driverlink/DriverLink.h"
#include "tabrix/driverlink/DriverSharedData.h"
#include "tabrix/driverlink/DriverState.h"
#include "tabrix/driverlink/ModelTable.h"
#include "tabrix/driverlink/PipeClientTransport.h"
#include "tabrix/firmware/TPdrvServiceMode.h"
#include "tests/tabrix/SimSystem.h"

namespace {

using namespace kv;
using kv::bench::P99;

constexpr const char* kModelSubkey = "\\VT-R700A";
constexpr std::array<std::array<uint32_t, 2>, 2> kScreens = {{{1920, 1080}, {1280, 720}}};
constexpr const char* kNames[4] = {CCalibrationStore::RATIO_X, CCalibrationStore::RATIO_Y,
                                   CCalibrationStore::OFFSET_X, CCalibrationStore::OFFSET_Y};

class CSwitchedDisplay final : public Display {
 public:
  void PrimaryScreenSize(uint32_t* w, uint32_t* h) override { *w = kScreens[m_uIndex][0], *h = kScreens[m_uIndex][1]; }
  int32_t RotationDegrees() override { return 0; }
  void Next() { m_uIndex ^= 1; }

 private:
  size_t m_uIndex = 0;
};

class CNoParameters final : public SystemParameters {
 public:
  uint32_t Get(SystemParameter, uint32_t*) override { return 1; }
  uint32_t Set(SystemParameter, uint32_t, uint32_t) override { return 1; }
};

// The stand-ins, the service, the hives with both calibrations stored, and a driver link
// context as the tray program's (the service already holds the driver's device path).
struct Rig {
  test::CTempPrefix m_prefix;
  CPaths m_paths = m_prefix.Paths();
  test::CSimSystem m_sim{m_prefix};
  test::CChildProcess m_panel;
  CSqliteRegistry m_registry{m_paths};
  CNoParameters m_parameters;
  SettingsStore m_settings{m_registry, m_parameters};
  CModelTable m_models;
  std::atomic<const ModelEntry*> m_model{m_models.Row(0)};
  const int32_t m_iOsType = OS_TYPE_WIN7;
  CSwitchedDisplay m_display;
  CPipeClientTransport m_pipes{m_paths};
  CDriverState m_state;
  DriverSharedData m_shared;
  CSystemClock m_clock;
  DriverLinkContext m_link{m_pipes, m_state, m_shared, m_model, m_iOsType, m_display, m_clock};
  CSimHidBus m_bus{m_paths};
  std::string m_sError;

  Rig() {
    if (!m_sim.StartWithPanel(&m_panel)) {
      m_sError = "the stand-ins did not come up";
      return;
    }
    m_settings.SetModelSubkey(kModelSubkey);
    m_shared.Create(m_paths);
    const double values[2][4] = {{1.007, 1.010, 5.8, 4.7}, {0.996, 1.003, -2.5, 3.25}};
    for (size_t s = 0; s < kScreens.size(); ++s)
      for (int v = 0; v < 4; ++v)
        m_settings.WriteString(Key(s), kNames[v], CCalibrationStore::FormatValue(values[s][v]));
    DriverLink link(m_link);
    link.SetUsePipe(true);
    if (!link.SetDevicePath("\\\\.\\kvtpd700")) m_sError = "the service does not open the driver";
  }
  std::string Key(size_t screen) const {
    return m_settings.ModelKey() + "\\" + std::to_string(kScreens[screen][0]) + "_" +
           std::to_string(kScreens[screen][1]);
  }
  CalibrationValues Stored() {
    uint32_t w = 0, h = 0;
    m_display.PrimaryScreenSize(&w, &h);
    const std::string key = m_settings.ModelKey() + "\\" + std::to_string(w) + "_" + std::to_string(h);
    double v[4];
    for (int i = 0; i < 4; ++i) v[i] = std::atof(m_settings.ReadString(key, kNames[i], "").c_str());
    return {v[0], v[1], v[2], v[3]};
  }
};

void BM_ResolutionChangeWithStoredCalibration(benchmark::State& state) {
  static Rig rig;
  if (!rig.m_sError.empty()) {
    state.SkipWithError(rig.m_sError.c_str());
    return;
  }
  static CTPdrvServiceMode firmware(rig.m_bus, rig.m_models, nullptr, nullptr, &rig.m_shared);
  static const bool ready = firmware.StartWorker() && firmware.GetCheckSum(nullptr, nullptr, nullptr);
  if (!ready) {
    state.SkipWithError("the firmware link does not reach the panel");
    return;
  }
  CCalibrationStore store(rig.m_registry, rig.m_settings, rig.m_display, rig.m_link, &firmware);
  for (auto _ : state) {
    rig.m_display.Next();
    store.Current() = rig.Stored();
    if (!store.ApplyCalibration(true)) {
      state.SkipWithError("the driver did not take the calibration");
      break;
    }
  }
}
BENCHMARK(BM_ResolutionChangeWithStoredCalibration)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(kv::bench::Runs(40))
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", P99);

// One output report on the bare handle; with an awaited answer type, reads until it comes.
bool Transfer(HidDevice& device, const HidCaps& caps, uint8_t opcode, uint8_t value, int answer) {
  std::vector<uint8_t> out(caps.m_uOutputReportByteLength, 0);
  out[0] = PANEL_REPORT_ID, out[1] = opcode, out[2] = value;
  if (device.WriteOutputReport(out) != 0) return false;
  std::vector<uint8_t> in(caps.m_uInputReportByteLength, 0);
  while (answer >= 0) {
    size_t read = 0;
    if (device.ReadInputReport(in, 1000, &read) != 0) return false;
    if (read > 1 && in[0] == PANEL_REPORT_ID && in[1] == answer) return true;
  }
  return true;
}

void BM_ResolutionChangeFloor(benchmark::State& state) {
  static Rig rig;
  if (!rig.m_sError.empty()) {
    state.SkipWithError(rig.m_sError.c_str());
    return;
  }
  std::string path;
  std::unique_ptr<HidDevice> device;
  HidCaps caps;
  if (rig.m_bus.EnumerateInterface(0, &path) != 0 || rig.m_bus.Open(path, true, &device) != 0 ||
      device->GetCaps(&caps) != 0) {
    state.SkipWithError("no bare handle on the panel");
    return;
  }
  for (auto _ : state) {
    rig.m_display.Next();
    const CalibrationValues c = rig.Stored();
    DriverLink link(rig.m_link);
    bool ok = link.Open() && link.SetCalibration(c.m_dRatioX, c.m_dRatioY, c.m_dOffsetX, c.m_dOffsetY);
    for (uint8_t i = 0; ok && i < 8; ++i) ok = Transfer(*device, caps, PANEL_OP_SET_CALIBRATION_FIRST + i, i, -1);
    ok = ok && Transfer(*device, caps, PANEL_OP_GET_CALIBRATION_DATA, 0, PANEL_ANSWER_CALIBRATION);
    uint32_t w = 0, h = 0;
    rig.m_display.PrimaryScreenSize(&w, &h);
    const std::string key = rig.m_settings.ModelKey() + "\\" + std::to_string(w) + "_" + std::to_string(h);
    const double values[4] = {c.m_dRatioX, c.m_dRatioY, c.m_dOffsetX, c.m_dOffsetY};
    for (int v = 0; v < 4; ++v) rig.m_settings.WriteString(key, kNames[v], CCalibrationStore::FormatValue(values[v]));
    if (!ok) {
      state.SkipWithError("a bare request failed");
      break;
    }
  }
}
BENCHMARK(BM_ResolutionChangeFloor)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(kv::bench::Runs(40))
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", P99);

}  // namespace
