/*
 * Registers the Ctrl+Shift hot keys named in the settings and turns each key press into a
 * calibration action. Easy calibration and direct presets run the same way: check that the window
 * is free, supersede any pending keep-or-revert, snapshot the calibration, and send the preset. On
 * success they show the auto-set view, write the OSD mode and start keep-or-revert. A failed send
 * shows the device-lost guide instead.
 */
#include "tabrix/app/HotKeyDispatcher.h"

#include <cstdio>

#include "tabrix/app/TrayCommands.h"
#include "tabrix/calibration/CalibrationHistory.h"
#include "tabrix/calibration/CalibrationSurface.h"

namespace kv {

// Example: vk 115 gives 115 - 111 = 4, so "F04".
std::string CHotKeyDispatcher::KeyName(uint32_t vk) {
  if (vk >= 112 && vk <= 123) {
    char text[8];
    std::snprintf(text, sizeof text, "F%02u", vk - 111);
    return text;
  }
  return std::string(1, static_cast<char>(vk));
}

// A code of 0 means no key is set, so nothing is registered and the result is false.
bool CHotKeyDispatcher::Register(int id) {
  const uint32_t vk = m_shell.Settings().HotKeyCode(id);
  return vk != 0 && m_keys.Register(id, vk);
}

void CHotKeyDispatcher::RegisterAll() {
  SettingsStore& settings = m_shell.Settings();
  auto fail = [&](const std::string& text) { m_shell.Box(text, MBF_ICON_EXCLAMATION); };
  // The selection and easy keys report a failure even when their code is 0. Direct keys are tried
  // only when a direct key is configured.
  if (!Register(ID_SELECTION)) fail(m_shell.Text(SHORT_KEY_FAILED_ID));
  if (!Register(ID_EASY)) fail(m_shell.Text(EASY_KEY_FAILED_ID));
  for (int n = 0; n < 3; ++n) {
    if (settings.GetCalibDirectKey(n).empty()) continue;
    if (Register(ID_DIRECT_FIRST + n)) continue;
    const std::string key = m_shell.Text(KEY_NAME_ID, KeyName(settings.HotKeyCode(ID_DIRECT_FIRST + n)));
    fail(m_shell.Text(DIRECT_KEY_FAILED_ID, key));
  }
}

void CHotKeyDispatcher::UnregisterAll() {
  for (int id = 0; id < ID_COUNT; ++id) m_keys.Unregister(id);
}

void CHotKeyDispatcher::OnHotKey(int id) {
  // With the driver off, every key only beeps. Any id other than easy or direct opens the
  // selection.
  if (!m_window.DriverOn()) {
    m_shell.Services().m_beeper.Beep(MBF_ICON_EXCLAMATION);
    return;
  }
  if (id == ID_EASY)
    EasyCalibration();
  else if (id >= ID_DIRECT_FIRST && id < ID_COUNT)
    DirectPreset(id - ID_DIRECT_FIRST);
  else
    m_window.Commands().Calibration();
}

// Refuses while a calibration, a busy operation or the auto-set view is running. This also stops a
// key pressed during ShowAutoSet.
bool CHotKeyDispatcher::MayChangePreset() {
  if (m_window.DriverOn() && !m_window.Busy() && !m_window.Calibrating() &&
      !m_window.AutoSetShown())
    return true;
  m_shell.Services().m_beeper.Beep(MBF_ICON_EXCLAMATION);
  return false;
}

bool CHotKeyDispatcher::SendPreset(int preset) {
  // A panel that keeps its own calibration (1) has nothing to send.
  return m_shell.Calibration().ApplyScreenSizePreset(preset) >= 0;
}

void CHotKeyDispatcher::EasyCalibration() {
  if (!MayChangePreset()) return;
  CCalibrationStore& store = m_shell.Calibration();
  int preset = -1;
  // Tries the presets from m_iRotating onward and skips missing ones. Example: with m_iRotating 2
  // and only preset 0 present, the order is 2, 0; preset 0 is picked and m_iRotating becomes 1.
  for (int i = 0; i < 3 && preset < 0; ++i) {
    const int candidate = (m_iRotating + i) % 3;
    if (store.HasPreset(candidate)) preset = candidate;
  }
  if (preset < 0) return;
  m_iRotating = (preset + 1) % 3;
  CKeepOrRevert& keep = m_window.Surface().KeepOrRevert();
  keep.Supersede();
  const CalibrationSnapshot before = store.Snapshot();
  const ScreenSizePreset previous = store.ScreenSizeMode();
  store.SetScreenSizeMode(preset);
  // On failure the previous screen-size mode is restored and the OSD mode is left unwritten.
  if (!SendPreset(preset)) {
    store.SetScreenSizeMode(previous);
    m_window.DeviceLostGuide(true);
    return;
  }
  ShowAutoSet(preset);
  store.WriteOsdMode(preset);
  AskKeep(before, preset);
}

void CHotKeyDispatcher::AskKeep(const CalibrationSnapshot& before, int preset) {
  // A panel that keeps its own calibration was sent nothing: nothing to keep or revert.
  if (m_shell.CurrentModelType() == MODEL_TYPE_FIRMWARE_4) return;
  CCalibrationStore& store = m_shell.Calibration();
  HistoryEntry entry;
  entry.m_sDate = CCalibrationHistory::DateText(m_shell.Services().m_clock.Now());
  entry.m_values = store.Current();
  Registry& registry = m_shell.Services().m_registry;
  const std::string key = before.m_sKey;
  // The registry is captured by reference; key, preset and entry are copied, so the entry keeps
  // the time and values from now even if keep-or-revert runs it later.
  auto remember = [&registry, key, preset, entry] { CCalibrationHistory(registry, key).Add(preset, entry); };
  CKeepOrRevert& keep = m_window.Surface().KeepOrRevert();
  if (keep.Enabled())
    keep.Start(before, remember);
  else
    remember();
}

void CHotKeyDispatcher::ShowAutoSet(int preset) {
  m_window.SetAutoSetShown(true);
  m_views.ShowAutoSet(preset);
  m_window.SetAutoSetShown(false);
}

void CHotKeyDispatcher::DirectPreset(int preset) {
  if (!MayChangePreset()) return;
  CCalibrationStore& store = m_shell.Calibration();
  if (!store.HasPreset(preset)) {
    // Beep(0) is a different sound from the exclamation beep, which means a refused action.
    m_shell.Services().m_beeper.Beep(0);
    return;
  }
  CKeepOrRevert& keep = m_window.Surface().KeepOrRevert();
  keep.Supersede();
  const CalibrationSnapshot before = store.Snapshot();
  // The screen-size mode is not touched here, so a failure has nothing to restore.
  if (!SendPreset(preset)) {
    m_window.DeviceLostGuide(true);
    return;
  }
  ShowAutoSet(preset);
  store.WriteOsdMode(preset);
  AskKeep(before, preset);
}

}  // namespace kv
