/*
 * Keeps the calibration selection dialog's state in a CalibSelectControls record. Open starts in
 * Simple when any preset exists and in Advanced otherwise, and every switch re-derives which
 * controls are enabled; EnableSimple also moves the chosen preset off one the store does not hold.
 * Commit writes "OSDmode" for the chosen kind, and both Apply and Ok run it first; Apply then
 * loads and pushes the preset's calibration.
 */
#include "tabrix/calibration/CalibSelectDlg.h"

#include "resources/TextFormat.h"
#include "tabrix/app/HotKeyDispatcher.h"

namespace kv {

void CCalibSelectDlg::Open(const std::string& option1, const std::string& option2) {
  m_sOption1 = option1;
  m_sOption2 = option2;
  CCalibrationStore& store = m_shell.Calibration();
  if (store.HasAnyPreset()) {
    const ScreenSizePreset osd = store.ReadOsdMode();
    // "OSDmode" is a registry value anyone can write: anything but a preset means WIDE.
    m_controls.m_iPreset = (osd >= 0 && osd < PRESET_COUNT) ? osd : PRESET_WIDE;
    m_controls.m_iKind = SelectionResult::KIND_SIMPLE;
    EnableSimple();
  } else {
    // Nothing to choose: no preset is shown as chosen either.
    m_controls.m_iPreset = PRESET_NONE;
    m_controls.m_bSimpleRadioEnabled = false;
    m_controls.m_iKind = SelectionResult::KIND_ADVANCED;
    EnableAdvanced();
  }
  // The resolution line comes from the current display mode, e.g. 1024 and 768 put into the
  // RESOLUTION_ID pattern.
  const DisplayMode mode = m_shell.Services().m_display.CurrentMode();
  m_controls.m_sResolution = CTextFormat::Printf(
      m_shell.Text(RESOLUTION_ID), {std::to_string(mode.m_uWidth), std::to_string(mode.m_uHeight)});
  RefreshKeyLabels();
}

void CCalibSelectDlg::RefreshKeyLabels() {
  SettingsStore& settings = m_shell.Settings();
  // Each label formats the name of the key stored in the settings for that hot-key id, so calling
  // this again after a change picks up the new key.
  auto label = [&](int id) {
    return m_shell.Text(KEY_LABEL_ID, CHotKeyDispatcher::KeyName(settings.HotKeyCode(id)));
  };
  m_controls.m_sSelectKey = label(CHotKeyDispatcher::ID_SELECTION);
  m_controls.m_sEasyKey = label(CHotKeyDispatcher::ID_EASY);
}

void CCalibSelectDlg::OnSimple() {
  m_controls.m_iKind = SelectionResult::KIND_SIMPLE;
  EnableSimple();
}

void CCalibSelectDlg::OnAdvanced() {
  m_controls.m_iKind = SelectionResult::KIND_ADVANCED;
  EnableAdvanced();
}

void CCalibSelectDlg::MoveSelection(const std::array<bool, PRESET_COUNT>& available) {
  CCalibrationStore& store = m_shell.Calibration();
  ScreenSizePreset& preset = m_controls.m_iPreset;
  // An out-of-range preset is first taken as WIDE, then each check moves off a preset that is
  // unavailable: DOT_BY_DOT goes to WIDE if stored, else NORMAL; NORMAL goes to WIDE; WIDE goes to
  // NORMAL if stored, else DOT_BY_DOT. The checks run in this order, so a later one can move a
  // fallback again; e.g. with only WIDE stored, DOT_BY_DOT moves to WIDE and stays.
  if (preset < 0 || preset >= PRESET_COUNT) preset = PRESET_WIDE;
  if (!available[PRESET_DOT_BY_DOT] && preset == PRESET_DOT_BY_DOT)
    preset = store.HasPreset(PRESET_WIDE) ? PRESET_WIDE : PRESET_NORMAL;
  if (!available[PRESET_NORMAL] && preset == PRESET_NORMAL) preset = PRESET_WIDE;
  if (!available[PRESET_WIDE] && preset == PRESET_WIDE)
    preset = store.HasPreset(PRESET_NORMAL) ? PRESET_NORMAL : PRESET_DOT_BY_DOT;
}

void CCalibSelectDlg::EnableSimple() {
  CCalibrationStore& store = m_shell.Calibration();
  m_controls.m_bSimpleEnabled = true;
  // The preset radios are enabled exactly for the presets the store holds.
  for (int p = 0; p < PRESET_COUNT; ++p)
    m_controls.m_abPresetEnabled[static_cast<size_t>(p)] = store.HasPreset(p);
  MoveSelection(m_controls.m_abPresetEnabled);
  m_controls.m_sDotByDot = m_shell.Text(DOT_BY_DOT_ID);
  SetOptions(false);
}

void CCalibSelectDlg::EnableAdvanced() {
  m_controls.m_bSimpleEnabled = false;
  m_controls.m_abPresetEnabled = {};
  // The greyed presets keep the user's choice for a return to Simple: only a preset that
  // does not exist is ever moved off (EnableSimple), never one that is merely greyed.
  SetOptions(true);
}

void CCalibSelectDlg::SetOptions(bool advanced) {
  m_controls.m_bAdvancedEnabled = advanced;
  // Only MODEL_TYPE_FIRMWARE_3 shows the second option, and then both texts get a point count,
  // e.g. option 1 followed by the POINTS_ID text filled with 4 and option 2 with 25.
  const bool sensor = m_shell.CurrentModelType() == MODEL_TYPE_FIRMWARE_3;
  m_controls.m_bOption2Visible = sensor;
  m_controls.m_bOption2Enabled = sensor && advanced;
  m_controls.m_bOptionGroupShort = !sensor;
  if (sensor) {
    const std::string points = m_shell.Text(POINTS_ID);
    m_controls.m_sOption1 = m_sOption1 + " " + CTextFormat::Printf(points, {std::to_string(SENSOR_POINTS[0])});
    m_controls.m_sOption2 = m_sOption2 + " " + CTextFormat::Printf(points, {std::to_string(SENSOR_POINTS[1])});
  } else {
    m_controls.m_sOption1 = m_sOption1;
    m_controls.m_sOption2 = m_sOption2;
  }
}

void CCalibSelectDlg::Commit() {
  CCalibrationStore& store = m_shell.Calibration();
  // Advanced is recorded as PRESET_NONE; Simple as the chosen preset.
  if (m_controls.m_iKind == SelectionResult::KIND_ADVANCED)
    store.WriteOsdMode(PRESET_NONE);
  else
    store.WriteOsdMode(m_controls.m_iPreset);
}

bool CCalibSelectDlg::Apply() {
  Commit();
  CCalibrationStore& store = m_shell.Calibration();
  // The old mode is kept so that a refused calibration puts the mode in memory back; the OSDmode
  // that Commit already wrote is not undone.
  const ScreenSizePreset previous = store.ScreenSizeMode();
  store.SetScreenSizeMode(m_controls.m_iPreset);
  store.LoadCalibration(m_controls.m_iPreset, true);
  if (store.ApplyCalibration(true)) return true;
  store.SetScreenSizeMode(previous);
  return false;
}

SelectionResult CCalibSelectDlg::Ok() {
  // Ok only reports the choice; running it is left to the caller.
  Commit();
  SelectionResult result;
  result.m_iKind = m_controls.m_iKind;
  result.m_iPreset = m_controls.m_iPreset;
  result.m_iAdvancedOption = m_controls.m_iAdvancedOption;
  return result;
}

}  // namespace kv
