#pragma once
// A desktop without a tray host (GNOME without an AppIndicator extension) takes no icon,
// and the program would run on out of everybody's reach. Once the icon has found no tray
// for NOTICE_AFTER_MS the user is told, one time per run, how to reach the settings
// instead: a desktop notification, or a memory log line when the desktop has no
// notification service either.
#include <cstdint>

#include "tabrix/app/AppShell.h"

namespace kv {

class CNoTrayNotice {
 public:
  static constexpr uint32_t SUMMARY_ID = 61400;   // "%1 has no tray icon"
  static constexpr uint32_t BODY_ID = 61401;      // how to reach it instead
  static constexpr uint32_t UNHEARD_ID = 61402;   // memory log: nobody shows notifications
  static constexpr uint32_t NOTICE_AFTER_MS = 10000;

  explicit CNoTrayNotice(CAppShell& shell) : m_shell(shell) {}

  // The tray took no icon (first add or a later update).
  void OnTrayRefused();
  // The icon is in a tray: a later refusal starts a new wait.
  void OnTrayTook() { m_bRefusing = false; }
  bool Said() const { return m_bSaid; }

 private:
  void Say();

  CAppShell& m_shell;
  bool m_bRefusing = false;
  uint32_t m_uSinceTick = 0;
  bool m_bSaid = false;
};

}  // namespace kv
