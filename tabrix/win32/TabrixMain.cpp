// tabrix.exe: the per-user tray program on Windows. main, above all of its areas, only
// wires the system's backends into the application object and hands control to its
// start-up and message loop, as the Linux program's main does with its own backends.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <memory>

#include "platform/EventLog.h"
#include "platform/HidBus.h"
#include "platform/ServiceStatusWatch.h"
#include "platform/SystemLanguage.h"
#include "platform/win32/MessageWindow.h"
#include "platform/win32/ScmServiceControl.h"
#include "platform/win32/Win32Beeper.h"
#include "platform/win32/Win32Display.h"
#include "platform/win32/Win32HotKeys.h"
#include "platform/win32/Win32MessageBoxes.h"
#include "platform/win32/Win32ProcessLauncher.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32SystemParameters.h"
#include "platform/win32/Win32VersionResource.h"
#include "platform/win32/Win32WindowSystem.h"
#include "tabrix/app/AppShell.h"
#include "tabrix/app/CalibrationWnd.h"
#include "tabrix/app/CommandLineSwitch.h"
#include "tabrix/app/LogNotices.h"
#include "tabrix/app/StartupSequence.h"
#include "tabrix/app/win32/Win32AppViews.h"
#include "tabrix/app/win32/Win32MainWindow.h"
#include "tabrix/driverlink/PipeClientTransport.h"

namespace {

// The Windows version the program behaves as: the newest generation, or KV_OSTYPE.
int32_t OsType() {
  const char* text = std::getenv("KV_OSTYPE");
  if (!text || !*text) return 16;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  return (*end == '\0' && value >= 0 && value <= 16) ? static_cast<int32_t>(value) : 16;
}

int RunMessageLoop() {
  MSG msg;
  BOOL got;
  while ((got = GetMessageA(&msg, nullptr, 0, 0)) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return got == 0 ? static_cast<int>(msg.wParam) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kv;
  const std::string arguments = CCommandLineSwitch::ArgumentText(argc, argv);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  const CPaths paths = CPaths::FromEnvironment();
  CSystemClock clock;
  CSystemEventLog systemLog("tabrix", true);
  CLogNotices notices(systemLog);
  CWin32Registry registry;
  CWin32SystemParameters parameters;
  CPipeClientTransport pipes(paths);
  std::unique_ptr<HidBus> hid = CreateHidBus(paths);
  CWin32Display display;
  CWin32MessageBoxes boxes;
  CWin32ProcessLauncher processes;
  CScmServiceControl services;
  CServiceStatusWatch serviceWatch(paths);
  CWin32WindowSystem windows;
  CWin32Beeper beeper;
  // Hot keys are registered before the main window exists: a window of their own.
  CMessageWindow keyWindow(CMessageWindow::Kind::HIDDEN_TOP_LEVEL);
  CWin32HotKeys hotKeys(keyWindow);
  const CVersionResource version = RunningProgramVersion();
  AppServices system{paths,      CPaths::ProgramDirectory(),
                     clock,      registry,
                     parameters, pipes,
                     *hid,       display,
                     boxes,      processes,
                     services,   windows,
                     beeper,     hotKeys, version,
                     static_cast<uint32_t>(GetCurrentProcessId()), OsType(),
                     CSystemLanguage::DefaultUiLanguage(), &serviceWatch};

  CAppShell shell(system);
  CWin32AppViews views(shell, &hotKeys, &display);
  CCalibrationWnd window(shell, views);
  CStartupSequence startup(shell, views, window);
  int code = 0;
  const bool started = startup.InitInstance(arguments);
  notices.AttachMemoryLog(&shell.MemoryLog());  // it runs now: what waited goes in
  if (views.MainWindow()) boxes.SetOwner(views.MainWindow()->Handle());
  if (started) code = RunMessageLoop();
  boxes.SetOwner(nullptr);
  window.OnClose();
  views.DestroyWindows();
  startup.ExitInstance();
  notices.AttachMemoryLog(nullptr);
  return code;
}
