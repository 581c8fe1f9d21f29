#pragma once
// ProcessLauncher through ShellExecuteExA (SEE_MASK_NOCLOSEPROCESS): "open", or "runas" for
// the elevation prompt; a process handle is the HANDLE's value, waited for with
// WaitForSingleObject and closed with CloseHandle.
#include "platform/ProcessLauncher.h"

namespace kv {

class CWin32ProcessLauncher final : public ProcessLauncher {
 public:
  // 87 for any other verb; parameters go to the program as written (Windows' own quoting).
  uint32_t Execute(const std::string& verb, const std::string& file, const std::string& parameters,
                   ProcessHandle* process) override;
  uint32_t Wait(ProcessHandle process, int timeoutMs) override;
  void Close(ProcessHandle process) override;
  bool ProgramExists(const std::string& file) override;
};

}  // namespace kv
