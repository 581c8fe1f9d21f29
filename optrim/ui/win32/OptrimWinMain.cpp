// optrim.exe: the optical sensor calibration tool.
//
//   optrim [-b | -p] [-r1 | -r2 | -r3] [NAME.ini]
//
// The same start arguments and exit codes as on the desktop build (optrim/ui/RunOutcome.h).
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "optrim/ui/win32/Win32TevraApp.h"
#include "platform/win32/Utf8Text.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 0; argv && i < argc; ++i) args.push_back(kv::Narrow(argv[i]));
  if (argv) LocalFree(argv);
  if (args.empty()) args.push_back("optrim.exe");
  return kv::CWin32TevraApp().Run(args);
}
