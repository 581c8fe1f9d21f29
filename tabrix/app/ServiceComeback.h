#pragma once
// Watching for the service after the driver was lost while the panel stayed: a package
// upgrade or the service manager restarts the service, and every tray must take the pen
// up again by itself. Polled once a second by the main window's timer while armed.
//
//   disarmed --Arm--> armed --Poll: running, new instance or seen down--> COMEBACK
//                        \--Poll: running, same instance, retry due-----> RETRY
//   NoteDriverOn / Disarm: disarmed (the instance that serves the driver is remembered)
//
// A restarted service is a new instance (or was seen stopped meanwhile): the arrival path
// runs at once. The same instance still running (the driver went away under it, or its
// pipes were busy) is tried again with a growing pause, so a driver that never comes
// back costs little.
#include <cstdint>
#include <string>

#include "platform/Clock.h"
#include "platform/ServiceWatch.h"

namespace kv {

class CServiceComeback {
 public:
  static constexpr uint32_t POLL_MS = 1000;
  static constexpr uint32_t RETRY_FIRST_MS = 2000;
  static constexpr uint32_t RETRY_MAX_MS = 30000;

  enum class Verdict { WAIT, COMEBACK, RETRY };

  // watch may be null: then nothing is ever watched.
  CServiceComeback(ServiceWatch* watch, Clock& clock, std::string serviceName)
      : m_pWatch(watch), m_clock(clock), m_sName(std::move(serviceName)) {}

  // The driver is on: the instance serving it is the one a comeback must differ from.
  void NoteDriverOn();
  // The driver was lost with the panel still there; arming again keeps what was seen.
  void Arm();
  void Disarm() { m_bArmed = false; }
  bool Armed() const { return m_bArmed; }
  bool CanWatch() const { return m_pWatch != nullptr; }
  Verdict Poll();

  static const char* ToString(Verdict v);

 private:
  ServiceWatch* m_pWatch;
  Clock& m_clock;
  std::string m_sName;
  bool m_bArmed = false;
  bool m_bSeenDown = false;
  uint32_t m_uServingPid = 0;
  uint32_t m_uLastTry = 0;
  uint32_t m_uRetryMs = RETRY_FIRST_MS;
};

}  // namespace kv
