/*
 * Tells the main window's timer when the service that serves the driver has come back.
 * NoteDriverOn remembers the serving process id, and Arm starts watching. Each Poll compares the
 * service's state and process id with what it has seen. A stop seen while armed, or a new non-zero
 * process id, gives COMEBACK at once. The same process still running gives RETRY after a doubling
 * pause.
 */
#include "tabrix/app/ServiceComeback.h"

#include "common/SystemError.h"
#include "platform/ServiceStatusReporter.h"

namespace kv {

void CServiceComeback::NoteDriverOn() {
  m_bArmed = false;
  ServiceSnapshot s;
  if (m_pWatch && m_pWatch->Query(m_sName, &s) == ERROR_CODE_SUCCESS &&
      s.m_uState == SERVICE_STATE_RUNNING)
    m_uServingPid = s.m_uProcessId;
}

void CServiceComeback::Arm() {
  if (m_bArmed || !m_pWatch) return;
  m_bArmed = true;
  m_bSeenDown = false;
  m_uLastTry = m_clock.TickCount();
  m_uRetryMs = RETRY_FIRST_MS;
}

CServiceComeback::Verdict CServiceComeback::Poll() {
  if (!m_bArmed) return Verdict::WAIT;
  ServiceSnapshot s;
  if (m_pWatch->Query(m_sName, &s) != ERROR_CODE_SUCCESS || s.m_uState != SERVICE_STATE_RUNNING) {
    m_bSeenDown = true;
    return Verdict::WAIT;
  }
  const uint32_t now = m_clock.TickCount();
  if (m_bSeenDown || (s.m_uProcessId != 0 && s.m_uProcessId != m_uServingPid)) {
    // Whatever comes of the attempt, this instance is the one known from now on.
    m_bSeenDown = false;
    m_uServingPid = s.m_uProcessId;
    m_uLastTry = now;
    m_uRetryMs = RETRY_FIRST_MS;
    return Verdict::COMEBACK;
  }
  if (now - m_uLastTry < m_uRetryMs) return Verdict::WAIT;
  m_uLastTry = now;
  // The pause doubles and is capped: 2000, 4000, 8000, 16000, then 30000 ms, since 32000 is above
  // the cap.
  m_uRetryMs = m_uRetryMs * 2 < RETRY_MAX_MS ? m_uRetryMs * 2 : RETRY_MAX_MS;
  return Verdict::RETRY;
}

const char* CServiceComeback::ToString(Verdict v) {
  switch (v) {
    case Verdict::WAIT: return "WAIT";
    case Verdict::COMEBACK: return "COMEBACK";
    case Verdict::RETRY: return "RETRY";
  }
  return "?";
}

}  // namespace kv
