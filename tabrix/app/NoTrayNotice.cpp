/*
 * Starts a wait at the first refusal; a later refusal at least NOTICE_AFTER_MS after it tells the
 * user. The tell happens once per run, because m_bSaid is set before notifying; with no notifier,
 * or a failed notify, it becomes a memory log line.
 */
#include "tabrix/app/NoTrayNotice.h"

namespace kv {

void CNoTrayNotice::OnTrayRefused() {
  if (m_bSaid) return;
  const uint32_t now = m_shell.Services().m_clock.TickCount();
  if (!m_bRefusing) {
    m_bRefusing = true;
    m_uSinceTick = now;
    return;
  }
  // Unsigned difference: right across the tick count's wrap.
  if (now - m_uSinceTick >= NOTICE_AFTER_MS) Say();
}

void CNoTrayNotice::Say() {
  m_bSaid = true;
  DesktopNotifier* notifier = m_shell.Services().m_pNotifier;
  const std::string title = m_shell.Title();
  if (notifier &&
      notifier->Notify(title, m_shell.Text(SUMMARY_ID, title), m_shell.Text(BODY_ID, title)))
    return;
  m_shell.MemoryLog().AppendWithTime((m_shell.Text(UNHEARD_ID) + "\n").c_str());
}

}  // namespace kv
