// kavroctl log on Windows: the save command reaches the running tray program's main window
// (found by its class and name, and only in that program) through the Win32 window backend.
// A window of this test stands in for the tray program's: it saves as the menu item does,
// by appending to the file LogFileName names. Needs the Wine display.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "platform/NamedMutex.h"
#include "platform/win32/Win32Registry.h"
#include "tabrix/app/SettingsStore.h"
#include "tabrix/app/TrayMenu.h"
#include "tabrix/driverlink/DriverSharedData.h"
#include "tests/support/TempPrefix.h"
#include "tests/tools/KavroctlRun.h"

namespace kv::test {
namespace {

const std::string kSaved = "12:00:00 saved by the main window\n";

std::string g_logFile;
std::atomic<int> g_decoyCommands{0};
std::atomic<bool> g_decoyFlushed{false};

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == CTrayMenu::ID_RESOLUTION) {
    if (FILE* f = std::fopen(g_logFile.c_str(), "ab")) {
      std::fputs(kSaved.c_str(), f);
      std::fclose(f);
    }
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK DecoyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) ++g_decoyCommands;
  if (message == WM_APP) g_decoyFlushed = true;
  return DefWindowProcA(window, message, wParam, lParam);
}

// The stand-in's windows live on a thread of their own that pumps their messages, as the
// tray program's user-interface thread does, while the test waits in kavroctl.
class CTrayWindows {
 public:
  CTrayWindows() : m_thread([this] { Run(); }) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ready.wait(lock, [this] { return m_bReady; });
  }
  ~CTrayWindows() {
    PostThreadMessageA(m_uThreadId, WM_QUIT, 0, 0);
    m_thread.join();
  }
  bool Made() const { return m_main != nullptr && m_decoy != nullptr; }
  // Every message posted to the decoy before now has been handled (one queue, in order).
  bool FlushDecoy() {
    g_decoyFlushed = false;
    if (!PostMessageA(m_decoy, WM_APP, 0, 0)) return false;
    for (int i = 0; i < 5000 && !g_decoyFlushed; ++i) Sleep(1);
    return g_decoyFlushed;
  }

 private:
  void Run() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA main{};
    main.lpfnWndProc = MainProc;
    main.hInstance = instance;
    main.lpszClassName = "KV_TPdrv_Class";
    WNDCLASSA decoy = main;
    decoy.lpfnWndProc = DecoyProc;
    decoy.lpszClassName = "KvctlDecoyDialog";
    RegisterClassA(&main);
    RegisterClassA(&decoy);
    // The decoy first: a post to every window of the program would reach it too.
    m_decoy = CreateWindowA("KvctlDecoyDialog", "Properties", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                            instance, nullptr);
    m_main = CreateWindowA("KV_TPdrv_Class", "KV_TPdrv_Window", WS_OVERLAPPED, 0, 0, 50, 50, nullptr,
                           nullptr, instance, nullptr);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, before anyone posts
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_uThreadId = GetCurrentThreadId();
      m_bReady = true;
    }
    m_ready.notify_all();
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    DestroyWindow(m_main);
    DestroyWindow(m_decoy);
  }

  std::mutex m_mutex;
  std::condition_variable m_ready;
  bool m_bReady = false;
  DWORD m_uThreadId = 0;
  HWND m_main = nullptr, m_decoy = nullptr;
  std::thread m_thread;
};

class KavroctlLogWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    g_logFile = m_prefix.Dir() + "\\memory.log";
    g_decoyCommands = 0;
    ASSERT_EQ(m_registry.SetString(RegistryHive::CURRENT_USER, SettingsStore::PROGRAM_KEY, "LogFileName", g_logFile), 0u);
    ASSERT_EQ(m_instance.Create(m_paths, "KV_TOUCH_PANEL_DRIVER"), 0u);
    ASSERT_EQ(m_table.Create(m_paths), 0u);
    m_table.SetProcessId(GetCurrentProcessId());
  }
  void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, ("Software\\" + m_sandbox).c_str()); }

  CtlRun Log() {
    CCtlBackends backends(m_paths);
    CtlSystem s = backends.System();
    CtlSystem system{s.m_paths, m_registry, s.m_services, s.m_pipes, s.m_hid, s.m_screen, s.m_clock};
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    CtlRun run;
    run.m_iExit = CKavroctl(system, out, err).Run({"log"});
    run.m_sOut = Drain(out);
    run.m_sErr = Drain(err);
    return run;
  }

  CTempPrefix m_prefix;
  CPaths m_paths = m_prefix.Paths();
  std::string m_sandbox = "kvctl-log-" + std::to_string(GetCurrentProcessId());
  CWin32Registry m_registry{m_sandbox};
  CNamedMutex m_instance;
  DriverSharedData m_table;
};

TEST_F(KavroctlLogWin32Test, TheMainWindowSavesAndOnlyItHearsTheCommand) {
  {
    CTrayWindows windows;
    ASSERT_TRUE(windows.Made());
    CtlRun run = Log();
    ASSERT_EQ(run.m_iExit, CTL_OK) << run.m_sErr;
    EXPECT_EQ(run.m_sOut, kSaved);
    ASSERT_TRUE(windows.FlushDecoy());
    EXPECT_EQ(g_decoyCommands.load(), 0);
  }
  // The window gone: the program's window cannot be reached, said at once.
  CtlRun gone = Log();
  EXPECT_EQ(gone.m_iExit, CTL_UNREACHABLE);
  EXPECT_NE(gone.m_sErr.find("window cannot be reached"), std::string::npos) << gone.m_sErr;
}

}  // namespace
}  // namespace kv::test
