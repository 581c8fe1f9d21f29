#include "optrim/ui/win32/Win32TevraApp.h"

#include <windows.h>
#include <commctrl.h>


#include <cstdio>
#include <memory>

#include "optrim/device/BroadCaster.h"
#include "optrim/ui/OptrimContext.h"
#include "optrim/ui/OptrimLanguage.h"
#include "optrim/ui/OptrimStrings.h"
#include "optrim/ui/TevraStart.h"
#include "optrim/ui/win32/GdiPlus.h"
#include "optrim/ui/win32/Win32MainDlg.h"
#include "optrim/ui/win32/Win32MessageBoxHost.h"
#include "platform/Clock.h"
#include "platform/HidBus.h"
#include "platform/Paths.h"
#include "platform/SystemLanguage.h"
#include "platform/win32/Win32MessageBoxes.h"

namespace kv {

namespace {

// Diagnostic traces go to the debugger output and to standard error, a line each.
void Trace(const std::string& line) {
  const std::string text = "optrim: " + line + "\n";
  OutputDebugStringA(text.c_str());
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

int MessageLoop(CWin32MainDlg& main) {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (main.RouteDialogMessage(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

// The run between GDI+'s start and stop: every window is made and gone inside it.
int RunWindows(OptrimContext& context) {
  CWin32MainDlg main(context);
  if (!main.Start()) {
    Trace("cannot make the windows");
    return 1;
  }
  return MessageLoop(main);
}

}  // namespace

int CWin32TevraApp::Run(const std::vector<std::string>& args) {
  SetProcessDPIAware();  // the screen in device pixels, as the marks are computed
  const CStringTable strings =
      OptrimStrings(ParseStartArguments(args).language, CSystemLanguage::DefaultUiLanguage());
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);
  CWin32MessageBoxes systemBoxes;
  CWin32MessageBoxHost boxes(systemBoxes, [&systemBoxes](HWND owner) { systemBoxes.SetOwner(owner); }, Trace);
  CTevraStart start(args, CPaths::ProgramDirectory());
  const CPaths paths = CPaths::FromEnvironment();
  // An unattended run tells its caller how it ended; one a person runs always ends with 0.
  const bool unattended = !start.Args().startSwitch.empty();
  if (!start.AcquireInstance(paths)) {
    Trace("another instance runs");
    boxes.Show(strings.Get(optrim_str::APP_CAPTION), strings.Get(optrim_str::ALREADY_RUNS), MSG_ICON_WARNING,
               MSG_BUTTONS_OK);
    return unattended ? OPTRIM_EXIT_ALREADY_RUNNING : 0;
  }
  Gdiplus::GdiplusStartupInput gdiplusInput;
  ULONG_PTR gdiplusToken = 0;
  if (Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr) != Gdiplus::Ok) Trace("GDI+ did not start");
  CSystemClock clock;
  std::unique_ptr<HidBus> bus = CreateHidBus(paths);
  int rc = 0;
  CRunOutcome outcome;
  {
    CBroadCaster broadcaster;
    OptrimContext context{strings, clock, *bus, broadcaster, boxes, start.Args().startSwitch,
                          start.Args().rotation, start.SettingsPath(), start.ConnectFailureCaption(strings),
                          Trace, outcome, start.Args().restorePath, paths.UserDir() + "\\optrim-backups"};
    // A folder that cannot be made refuses the flash write later, with its name.
    CPaths::EnsureDirectory(context.backupFolder, 0700);
    Trace("settings " + context.settingsPath + (context.startSwitch.empty() ? "" : " " + context.startSwitch));
    rc = RunWindows(context);
  }
  start.ReleaseInstance();
  if (gdiplusToken) Gdiplus::GdiplusShutdown(gdiplusToken);
  if (unattended && rc == 0) rc = outcome.ExitCode();
  Trace("ended with " + std::to_string(rc));
  return rc;
}

}  // namespace kv
