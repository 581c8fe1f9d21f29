#include "platform/win32/Win32ProcessLauncher.h"

#include <windows.h>
#include <shellapi.h>

#include "common/SystemError.h"

namespace kv {

namespace {

HANDLE HandleOf(ProcessHandle process) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(process)); }

}  // namespace

uint32_t CWin32ProcessLauncher::Execute(const std::string& verb, const std::string& file,
                                        const std::string& parameters, ProcessHandle* process) {
  *process = NO_PROCESS;
  if ((verb != "open" && verb != "runas") || file.empty()) return ERROR_CODE_INVALID_PARAMETER;
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  // No error box of the shell's own: the caller tells the user in its words.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = verb.c_str();
  info.lpFile = file.c_str();
  info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&info)) {
    const DWORD error = GetLastError();
    return error == ERROR_PATH_NOT_FOUND ? ERROR_CODE_FILE_NOT_FOUND : (error ? error : ERROR_CODE_GEN_FAILURE);
  }
  // A document handed to a program that was running already gives no process to follow.
  if (!info.hProcess) return ERROR_CODE_SUCCESS;
  *process = static_cast<ProcessHandle>(reinterpret_cast<intptr_t>(info.hProcess));
  return ERROR_CODE_SUCCESS;
}

uint32_t CWin32ProcessLauncher::Wait(ProcessHandle process, int timeoutMs) {
  if (process == NO_PROCESS) return WAIT_RESULT_SIGNALLED;
  const DWORD r = WaitForSingleObject(HandleOf(process), timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
  return r == WAIT_TIMEOUT ? WAIT_RESULT_TIMEOUT : WAIT_RESULT_SIGNALLED;  // a bad handle counts as ended
}

void CWin32ProcessLauncher::Close(ProcessHandle process) {
  if (process != NO_PROCESS) CloseHandle(HandleOf(process));
}

bool CWin32ProcessLauncher::ProgramExists(const std::string& file) {
  const DWORD attributes = GetFileAttributesA(file.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace kv
