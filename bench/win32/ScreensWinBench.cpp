// The test display's refresh pass under Wine: what the window does every 100 ms (the
// logic's pass over the registry, the mouse parameters, the pointer and the cached
// addresses, then the controls brought up to date), per pass: median and 99th percentile,
// beside the logic's pass alone. Then the window shown with its timer running for 10 s
// (1 s with KV_BENCH_QUICK): the share of a core the process used meanwhile.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/Win32HostNames.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32SystemParameters.h"
#include "platform/Clock.h"
#include "resources/StringTable.h"
#include "tabrix/ui/HostAddressCache.h"
#include "tabrix/ui/win32/Win32PointerSource.h"
#include "tabrix/ui/win32/Win32StatusDispWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

// A host whose getters give fixed answers (driver on, not busy, command text set, pen button
// 0x0101) and whose setters and icon update do nothing, so every refresh pass sees the same host
// state.
class CQuietHost final : public kv::ScreenHost {
 public:
  bool DriverOn() const override { return true; }
  bool Busy() const override { return false; }
  void SetBusy(bool) override {}
  void SetTestDisplayRequested(bool) override {}
  uint32_t PenButton() const override { return 0x0101; }
  void SetPenButton(uint32_t) override {}
  bool PenLinkButton2Held() const override { return false; }
  bool CommandTextSet() const override { return true; }
  void SetCommandText(bool) override {}
  void UpdateIcon() override {}
};

// Every action reports success and returns fixed product and version texts; the constructor makes
// the current model one of the driver type.
class CModelActions final : public kv::StatusDispActions {
 public:
  CModelActions() { m_model.m_uModelType = kv::MODEL_TYPE_DRIVER; }
  const kv::ModelEntry* CurrentModel() override { return &m_model; }
  std::string PanelProductText() override { return "VT-R700A"; }
  std::string DriverVersionText() override { return "7.1.0.3"; }
  void RefreshDriverInfo() override {}
  bool PanelConnected() override { return true; }
  bool SendInputAndTouchMode(uint32_t) override { return true; }
  bool SetInputEnable(uint32_t) override { return true; }
  bool ApplyCalibration(const kv::CalibrationValues&) override { return true; }
  kv::ModelEntry m_model;
};

// Answers every message box with MBR_OK at once, so no timed pass waits on a person.
class CNoBoxes final : public kv::MessageBoxes {
  int Show(const std::string&, const std::string&, uint32_t) override { return kv::MBR_OK; }
};

// What the display reads: a registry sandbox with stored settings, the system's own rest.
struct Rig {
  // Puts an input mode of 0x21 and a rotation of 90 into the sandboxed settings before any pass
  // reads them.
  Rig() {
    settings.SetInputMode(0x21);
    settings.SetRotationAngle(90);
  }
  // The sandbox is deleted when the rig ends, so no stored values outlive the run.
  ~Rig() { registry.DeleteSandbox(); }
  kv::StatusDispContext Context() {
    return {settings, parameters, pen,     clock,  pointer, cache, strings,
            boxes,    "Corvane",  host,    actions, 0};
  }
  // The process id in the sandbox name keeps two benchmark processes apart; pid 4120 gives
  // "KvScreensBench4120".
  kv::CWin32Registry registry{"KvScreensBench" + std::to_string(GetCurrentProcessId())};
  kv::CWin32SystemParameters parameters;
  // Members are built in declaration order, so registry and parameters exist before settings takes
  // them, and clock before cache.
  kv::SettingsStore settings{registry, parameters};
  kv::CPenInputState pen;
  kv::CSystemClock clock;
  kv::CWin32PointerSource pointer;
  kv::CHostAddressCache cache{std::make_shared<kv::CWin32HostNames>(), clock};
  kv::CStringTable strings = kv::CStringTable::BuiltIn("tabrix");
  CNoBoxes boxes;
  CQuietHost host;
  CModelActions actions;
};

struct Figures {
  double m_dMedianUs = 0, m_dP99Us = 0;
};

// Times each call of op in microseconds, sorts the times and returns the middle and
// 99th-percentile entries: 50 passes give indices 25 and min(49, 49) = 49; 2000 passes give 1000
// and 1980.
template <typename Op>
Figures Measure(int count, Op op) {
  std::vector<double> us;
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    op();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

// Kernel and user times come as 100-ns counts split into two 32-bit halves; joining the halves and
// dividing by 1e7 gives seconds.
double CpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

// Shows the window and pumps its messages for ms milliseconds so its timer keeps firing; CPU
// seconds used over wall seconds, times 100, is the share of one core, e.g. 0.05 s over 10 s gives
// 0.5.
double CoreShareWhileShown(HWND window, DWORD ms) {
  ShowWindow(window, SW_SHOW);
  const double cpu = CpuSeconds();
  const auto start = Clock::now();
  const DWORD begin = GetTickCount();
  MSG msg;
  // The unsigned DWORD subtraction stays right across a tick-count wrap; the 50 ms wait lets the
  // loop check the time without spinning when no message arrives.
  while (GetTickCount() - begin < ms) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  return 100.0 * (CpuSeconds() - cpu) / wall;
}

}  // namespace

int main() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  const bool quick = std::getenv("KV_BENCH_QUICK") != nullptr;
  const int passes = quick ? 50 : 2000;
  Rig rig;
  kv::CWin32StatusDispWindow window(rig.Context(), nullptr);
  HWND dialog = window.Create(nullptr);
  if (!dialog) {
    std::printf("ERROR OCCURRED: the test display could not be made (no template, or no display)\n");
    return 1;
  }
  // The logic's pass alone first, then the whole window pass: SendMessageW delivers WM_TIMER with
  // the refresh timer's id synchronously, so each timed call covers the full handling of one tick.
  const Figures logic = Measure(passes, [&] { window.Logic().Refresh(); });
  const Figures whole = Measure(passes, [&] {
    SendMessageW(dialog, WM_TIMER, kv::CStatusDispDlg::REFRESH_TIMER_ID, 0);
  });
  std::printf("%-34s median %8.1f us  p99 %8.1f us\n", "test display refresh (logic)", logic.m_dMedianUs,
              logic.m_dP99Us);
  std::printf("%-34s median %8.1f us  p99 %8.1f us\n", "test display refresh (window)", whole.m_dMedianUs,
              whole.m_dP99Us);
  // One second with KV_BENCH_QUICK set, ten otherwise.
  std::printf("%-34s %.2f %% of a core\n", "test display shown, 100 ms timer",
              CoreShareWhileShown(dialog, quick ? 1000 : 10000));
  return 0;
}
