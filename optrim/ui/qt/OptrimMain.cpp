// optrim: the optical sensor calibration tool.
//
//   optrim [-b | -p] [-r1 | -r2 | -r3] [NAME.ini]
//
// An unattended run (-b, -p) exits with an OptrimExitCode (optrim/ui/RunOutcome.h, listed in
// the README): 0 written to flash, 2 another instance runs, 3 no sensor, 4 sensor lost,
// 5 calibration failed, 6 flash write failed, 7 left before anything was written.
#include <string>
#include <vector>

#include "optrim/ui/qt/TevraApp.h"

int main(int argc, char** argv) {
  // The tool's own arguments, taken before Qt removes the ones it knows.
  std::vector<std::string> args(argv, argv + argc);
  kv::CTevraApp app(argc, argv);
  return app.Run(args);
}
