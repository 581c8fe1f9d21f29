#include "tools/kavroctl/InterruptHold.h"

#include <pthread.h>
#include <signal.h>

#include <initializer_list>

namespace kv {

namespace {

sigset_t HeldSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, s);
  return set;
}

// The previous mask of the one thread that holds; kavroctl runs its commands on one thread.
sigset_t g_previous;

}  // namespace

// Blocked, not ignored: a signal that comes meanwhile stays pending and is delivered, with
// its usual effect, when the previous mask returns. Threads started meanwhile (the firmware
// worker) inherit the block.
CInterruptHold::CInterruptHold() {
  const sigset_t held = HeldSignals();
  m_bHeld = pthread_sigmask(SIG_BLOCK, &held, &g_previous) == 0;
}

CInterruptHold::~CInterruptHold() {
  if (m_bHeld) pthread_sigmask(SIG_SETMASK, &g_previous, nullptr);
}

}  // namespace kv
