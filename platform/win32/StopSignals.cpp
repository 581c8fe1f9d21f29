// The Windows half of CStopSignals: the console's Ctrl+C, Ctrl+Break and close events. The
// system calls the handler on a thread of its own, so it delivers the stop there.
#include "platform/StopSignals.h"

#include <windows.h>

namespace kv {

namespace {

CStopSignals* g_pOwner = nullptr;  // the console handler has no context
void (*g_deliver)(CStopSignals*) = nullptr;

BOOL WINAPI ConsoleHandler(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  if (g_pOwner && g_deliver) g_deliver(g_pOwner);
  return TRUE;
}

}  // namespace

struct CStopSignals::Source {
  static void Deliver(CStopSignals* owner) { owner->Deliver(); }
};

CStopSignals::Source* CStopSignals::StartSource(CStopSignals* owner, Scope) {
  g_pOwner = owner;
  g_deliver = &Source::Deliver;
  SetConsoleCtrlHandler(ConsoleHandler, TRUE);
  return new Source;
}

void CStopSignals::SourceDeleter::operator()(Source* source) const {
  SetConsoleCtrlHandler(ConsoleHandler, FALSE);
  g_pOwner = nullptr;
  delete source;
}

}  // namespace kv
