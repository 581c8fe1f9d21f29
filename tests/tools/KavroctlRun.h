#pragma once
// Runs one kavroctl command in this process against the system under the test's prefix,
// with the backends the program itself builds, and keeps what it printed.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/kavroctl/CtlBackends.h"
#include "tools/kavroctl/Kavroctl.h"

namespace kv::test {

struct CtlRun {
  int m_iExit = -1;
  std::string m_sOut;
  std::string m_sErr;
};

inline std::string Drain(FILE* f) {
  std::string text;
  std::rewind(f);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

inline CtlRun RunCtl(const CPaths& paths, const std::vector<std::string>& args) {
  CCtlBackends backends(paths);
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  CtlRun run;
  run.m_iExit = CKavroctl(backends.System(), out, err).Run(args);
  run.m_sOut = Drain(out);
  run.m_sErr = Drain(err);
  return run;
}

}  // namespace kv::test
