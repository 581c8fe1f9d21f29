#pragma once
// optrim.exe's application object: start arguments, the single instance, the common
// controls, GDI+ started before the first window and stopped after the last, the
// broadcaster, the hidden main dialog and the message loop.
#include <string>
#include <vector>

namespace kv {

class CWin32TevraApp {
 public:
  // args[0] is the program. Returns the process exit code (an OptrimExitCode for -b, -p).
  int Run(const std::vector<std::string>& args);
};

}  // namespace kv
