#pragma once
// The command line of kavroctl: one command per run, its words after the program name.
// Every command answers --help; results go to `out`, reasons to `err`; the exit code is
// one of CtlExit. Reads and writes settings, policy and calibration in the registry, asks
// the driver only through the service, and borrows the panel's HID link from the running
// tray program only for the firmware's own answers (status, selftest).
#include <cstdio>
#include <string>
#include <vector>

#include "tools/kavroctl/CtlExit.h"
#include "tools/kavroctl/CtlSystem.h"
#include "tools/kavroctl/NoSystemParameters.h"

namespace kv {

class CKavroctl {
 public:
  CKavroctl(CtlSystem& system, FILE* out, FILE* err) : m_system(system), m_out(out), m_err(err) {}
  int Run(const std::vector<std::string>& args);

 private:
  int Status(const std::vector<std::string>& args);
  int Settings(const std::vector<std::string>& args);
  int Export(const std::string& file);
  int Import(const std::string& file);
  int Policy(const std::vector<std::string>& args);
  int PolicyShow(bool json);
  int PolicyLock(const std::vector<std::string>& names);
  int PolicyUnlock(const std::vector<std::string>& names);
  int Calibration(const std::vector<std::string>& args);
  int Log(const std::vector<std::string>& args);
  int SelfTest(const std::vector<std::string>& args);
  int Usage(const char* help, const std::string& problem);

  CtlSystem& m_system;
  FILE* m_out;
  FILE* m_err;
  CNoSystemParameters m_noParameters;
};

}  // namespace kv
