// tabrix.exe against a bare Win32 program that only adds a tray icon, both under Wine in
// the same run: the time from the start to the icon in the tray, beyond the program's own
// 600 ms first-add timer (and the 10 ms pause of its driver connect); the working set once
// idle; and the time from a tray click (the shell's callback message) to the menu on
// screen. Wine is not Windows: the ratios are the result, not the times.
//
// Run it on a display with a tray host, with the stand-ins and the service running as the
// desktop tests start them (tests/tabrix/win32/TabrixWineDesktopTest.cpp), from the folder
// of the programs:  wine64 kv-bench-tray.exe [RUNS]
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double IMPOSED_WAIT_MS = 610;
constexpr int LIMIT_MS = 60000;

// Wine docks each icon as a window of its own inside the tray host's socket, which it
// knows as a foreign window: the icons are the children of those.
int DockedIcons() {
  int count = 0;
  EnumWindows([](HWND window, LPARAM counter) -> BOOL {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) != "__wine_x11_foreign_window") return TRUE;
    EnumChildWindows(window, [](HWND child, LPARAM c) -> BOOL {
      if (IsWindowVisible(child)) ++*reinterpret_cast<int*>(c);
      return TRUE;
    }, counter);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&count));
  return count;
}

template <typename F>
bool WaitFor(F ready) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(LIMIT_MS);
  while (!ready()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return true;
}

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Run {
  double m_dToTrayMs = -1;
  double m_dWorkingSetKiB = -1;
};

// Starts the program, waits for one more icon in the tray, lets it settle, measures its
// working set and leaves it running (the caller ends it).
bool Start(const std::string& commandLine, PROCESS_INFORMATION* info) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  return CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, info);
}

void Close(PROCESS_INFORMATION* info) {
  if (WaitForSingleObject(info->hProcess, LIMIT_MS) != WAIT_OBJECT_0) TerminateProcess(info->hProcess, 1);
  CloseHandle(info->hProcess);
  CloseHandle(info->hThread);
}

// Ends the program as its user would: tabrix.exe with its own "/Quit", the bare one with
// WM_CLOSE; then waits until its icon has left the tray.
void End(PROCESS_INFORMATION* info, const std::string& quitCommand, HWND window, int iconsBefore) {
  PROCESS_INFORMATION quit{};
  if (!quitCommand.empty() && Start(quitCommand, &quit))
    Close(&quit);
  else if (window)
    PostMessageA(window, WM_CLOSE, 0, 0);
  Close(info);
  WaitFor([&] { return DockedIcons() <= iconsBefore; });
}

Run StartToTray(const std::string& commandLine, PROCESS_INFORMATION* info) {
  Run run;
  const int before = DockedIcons();
  const auto start = Clock::now();
  if (!Start(commandLine, info)) return run;
  if (!WaitFor([&] { return DockedIcons() > before; })) return run;
  run.m_dToTrayMs = MsSince(start);
  std::this_thread::sleep_for(std::chrono::seconds(2));  // idle: what it holds once settled
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(info->hProcess, &memory, sizeof memory))
    run.m_dWorkingSetKiB = static_cast<double>(memory.WorkingSetSize) / 1024.0;
  return run;
}

// The shell's callback for a left click on the icon, posted to the program's main window;
// the time until its menu (a window of the menu class) shows, then Esc's equivalent.
double ClickToMenu(HWND window) {
  const auto start = Clock::now();
  PostMessageA(window, WM_USER + 0x1000, 129, WM_LBUTTONUP);
  HWND menu = nullptr;
  if (!WaitFor([&] { return (menu = FindWindowA("#32768", nullptr)) && IsWindowVisible(menu); })) return -1;
  const double ms = MsSince(start);
  PostMessageA(window, WM_CANCELMODE, 0, 0);
  WaitFor([] {
    HWND open = FindWindowA("#32768", nullptr);
    return !open || !IsWindowVisible(open);
  });
  return ms;
}

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string Program(const char* name) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path);
  return "\"" + dir.substr(0, dir.find_last_of('\\')) + "\\" + name + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::vector<double> bareStart, bareMemory, tabrixStart, tabrixMemory, menu;
  for (int i = 0; i < runs; ++i) {
    const int icons = DockedIcons();
    PROCESS_INFORMATION bare{};
    const Run b = StartToTray(Program("kv-bare-tray.exe"), &bare);
    if (bare.hProcess) End(&bare, {}, FindWindowA("KvBareTray", nullptr), icons);
    PROCESS_INFORMATION tabrix{};
    const Run t = StartToTray(Program("tabrix.exe"), &tabrix);
    HWND main = FindWindowA("KV_TPdrv_Class", nullptr);
    if (main) menu.push_back(ClickToMenu(main));
    if (tabrix.hProcess) End(&tabrix, Program("tabrix.exe") + " /Quit", nullptr, icons);
    if (b.m_dToTrayMs < 0 || t.m_dToTrayMs < 0) {
      std::printf("run %d: an icon did not reach the tray (is a tray host running?)\n", i + 1);
      return 1;
    }
    bareStart.push_back(b.m_dToTrayMs);
    bareMemory.push_back(b.m_dWorkingSetKiB);
    tabrixStart.push_back(t.m_dToTrayMs);
    tabrixMemory.push_back(t.m_dWorkingSetKiB);
  }
  const double bare = Median(bareStart), tabrix = Median(tabrixStart);
  const double beyond = tabrix - IMPOSED_WAIT_MS;
  std::printf("start to tray icon, median of %d: bare %.1f ms, tabrix %.1f ms (%.1f ms beyond the %g ms it must wait)\n",
              runs, bare, tabrix, beyond, IMPOSED_WAIT_MS);
  std::printf("  beyond-the-waits / bare = %.2f (goal under 2)\n", beyond / bare);
  const double bareKiB = Median(bareMemory), tabrixKiB = Median(tabrixMemory);
  std::printf("working set once idle: bare %.0f KiB, tabrix %.0f KiB, ratio %.2f (goal under 1.5)\n", bareKiB,
              tabrixKiB, bareKiB > 0 ? tabrixKiB / bareKiB : -1.0);
  std::printf("tray click to menu shown, median: %.2f ms (goal under 50)\n", Median(menu));
  return 0;
}
