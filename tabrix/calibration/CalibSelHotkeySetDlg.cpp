/*
 * Backs the dialog that changes one calibration hot key. Open releases our own registration,
 * probes every letter and digit by registering it through the system hot-key service and releasing
 * it again, and keeps the ones that succeed. Ok checks the chosen key against the program's other
 * hot keys, moves the registration to it, and stores the key in the settings only once the new
 * registration holds.
 */
#include "tabrix/calibration/CalibSelHotkeySetDlg.h"

#include "tabrix/app/HotKeyDispatcher.h"
#include "tabrix/driverlink/OsType.h"

namespace kv {

void CCalibSelHotkeySetDlg::Open() {
  m_candidates.clear();
  m_iSelected = -1;
  HotKeys& system = m_shell.Services().m_hotKeys;
  // Our key is released first so it probes as free and stays in the list; it is registered again
  // at the end of Open.
  m_keys.Unregister(m_iHotKey);
  const uint32_t current = m_shell.Settings().HotKeyCode(m_iHotKey);
  // Below OS_TYPE_WIN2000 nothing is probed and the list stays empty.
  if (m_shell.Services().m_iOsType >= OS_TYPE_WIN2000) {
    for (const char* c = CANDIDATES; *c; ++c) {
      if (!system.Register(m_iHotKey, static_cast<uint32_t>(*c))) continue;
      system.Unregister(m_iHotKey);
      // The index is the key's position in the list, e.g. 'C' after 'A' and 'B' passed gives 2; it
      // stays -1 when the current key failed its probe.
      if (static_cast<uint32_t>(*c) == current) m_iSelected = static_cast<int>(m_candidates.size());
      m_candidates.push_back(*c);
    }
  }
  m_keys.Register(m_iHotKey);
}

bool CCalibSelHotkeySetDlg::TakenByOtherFunction(char key) {
  SettingsStore& settings = m_shell.Settings();
  for (int id = 0; id < HOT_KEY_COUNT; ++id)
    if (id != m_iHotKey && settings.HotKeyCode(id) == static_cast<uint32_t>(key)) return true;
  return false;
}

bool CCalibSelHotkeySetDlg::Ok(int selected) {
  if (selected < 0 || selected >= static_cast<int>(m_candidates.size())) return false;
  const char key = m_candidates[static_cast<size_t>(selected)];
  if (TakenByOtherFunction(key)) {
    // Our own keys are not seen by the probe; one key for two functions would run only one.
    m_shell.Box(m_shell.Text(KEY_IN_USE_ID, m_shell.Text(KEY_LABEL_ID, std::string(1, key))),
                MBF_ICON_EXCLAMATION);
    return false;
  }
  // Our id is freed so the new key can be registered under the same id.
  m_keys.Unregister(m_iHotKey);
  if (!m_shell.Services().m_hotKeys.Register(m_iHotKey, static_cast<uint32_t>(key))) {
    // The old key must not be lost with the attempt.
    m_keys.Register(m_iHotKey);
    m_shell.Box(m_shell.Text(CHANGE_FAILED_ID), MBF_ICON_EXCLAMATION);
    return false;
  }
  SettingsStore& settings = m_shell.Settings();
  const std::string text(1, key);
  const bool selection = m_iHotKey == CHotKeyDispatcher::ID_SELECTION;
  if (selection)
    settings.SetCalibShortKey(text);
  else
    settings.SetCalibEasyKey(text);
  const std::string name = m_shell.Text(KEY_LABEL_ID, text);
  m_shell.Box(m_shell.Text(selection ? SELECT_CHANGED_ID : EASY_CHANGED_ID, name), MBF_ICON_ASTERISK);
  return true;
}

}  // namespace kv
