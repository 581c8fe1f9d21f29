// kavroctl: the command line of the touch panel system, for administrators and scripts.
// See `kavroctl --help` and kavroctl(1).
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "tools/kavroctl/CtlBackends.h"
#include "tools/kavroctl/Kavroctl.h"

int main(int argc, char** argv) {
  const kv::CPaths paths = kv::CPaths::FromEnvironment();
  kv::CCtlBackends backends(paths);
  kv::CKavroctl ctl(backends.System(), stdout, stderr);
  const int code = ctl.Run({argv + 1, argv + argc});
  std::fflush(stdout);
  return code;
}
