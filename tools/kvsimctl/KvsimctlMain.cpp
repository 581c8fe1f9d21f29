// kvsimctl: the control client of the hardware stand-ins, for a person at the demo and for
// scripts. Finds the stand-in's control channel under KV_PREFIX (or takes its path), sends
// each LINE and prints each answer.
//   kvsimctl [--name NAME | --path PATH] kvtpd|panel|sensor LINE...
// Exit status: 0, 1 when a stand-in answered an error, 2 when it could not be reached or
// gave no answer, 64 for a bad command line.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "tools/kvsimctl/SimCtl.h"
#include "tools/kvsimctl/SimCtlOptions.h"

int main(int argc, char** argv) {
  kv::SimCtlOptions options;
  std::string error;
  if (!kv::SimCtlOptions::Parse({argv + 1, argv + argc}, &options, &error)) {
    std::fprintf(stderr,
                 "kvsimctl: %s\n"
                 "usage: kvsimctl [--name NAME | --path PATH] kvtpd|panel|sensor LINE...\n"
                 "       (every stand-in answers \"help\" with its commands)\n",
                 error.c_str());
    return kv::SIMCTL_USAGE;
  }
  return kv::RunSimCtl(options, kv::CPaths::FromEnvironment(), stdout, stderr);
}
