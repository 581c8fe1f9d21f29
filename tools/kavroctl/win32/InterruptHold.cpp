#include "tools/kavroctl/InterruptHold.h"

#include <windows.h>

#include <atomic>

namespace kv {

namespace {

std::atomic<bool> g_interrupted{false};

BOOL WINAPI NoteInterrupt(DWORD) {
  g_interrupted = true;
  return TRUE;  // handled: the process goes on until the loan is given back
}

}  // namespace

CInterruptHold::CInterruptHold() { m_bHeld = SetConsoleCtrlHandler(NoteInterrupt, TRUE) != 0; }

// An interrupt that came meanwhile ends the program now, as it would have then.
CInterruptHold::~CInterruptHold() {
  if (!m_bHeld) return;
  SetConsoleCtrlHandler(NoteInterrupt, FALSE);
  if (g_interrupted.exchange(false)) ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace kv
