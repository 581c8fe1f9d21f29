/*
 * Lists the calibrations kept for the primary screen's current resolution and brings one back.
 * Open rebuilds m_items from a CCalibrationHistory keyed by that resolution, giving each entry a
 * display label. Restore then applies one item through the calibration store. If the driver
 * rejects the values, the earlier snapshot is put back. If it accepts them, the OSD mode is
 * written, the restore is logged, and the keep-or-revert question starts from that earlier
 * snapshot.
 */
#include "tabrix/calibration/PreviousCalibrations.h"

#include "resources/TextFormat.h"
#include "tabrix/app/AppShell.h"
#include "tabrix/calibration/CalibAutoSetDlg.h"
#include "tabrix/calibration/CalibrationAccuracy.h"
#include "tabrix/calibration/KeepOrRevert.h"

namespace kv {

namespace {

// The order in which Open lists the groups: the user's own calibrations first, then each preset.
constexpr ScreenSizePreset kGroups[] = {PRESET_NONE, PRESET_WIDE, PRESET_NORMAL, PRESET_DOT_BY_DOT};

// Asks for the primary screen's size and turns it into the key the history is filed under.
std::string CurrentKey(CAppShell& shell) {
  uint32_t w = 0, h = 0;
  shell.Services().m_display.PrimaryScreenSize(&w, &h);
  return shell.Calibration().ResolutionKey(static_cast<int32_t>(w), static_cast<int32_t>(h));
}

}  // namespace

// Preset entries show the date and the preset's name. A user entry with a negative worst error has
// no measurement and shows only its date. Otherwise the user entry shows the date with the worst
// and average errors to one decimal.
std::string CPreviousCalibrations::Label(ScreenSizePreset preset, const HistoryEntry& e) const {
  if (preset != PRESET_NONE) {
    const std::string name = CCalibAutoSetDlg::Text(m_shell.Strings(), preset);
    return CTextFormat::Insert(m_shell.Strings().Get(PRESET_ITEM_ID), {e.m_sDate + "   " + name});
  }
  if (e.m_dWorstPx < 0) return CTextFormat::Insert(m_shell.Strings().Get(PRESET_ITEM_ID), {e.m_sDate});
  return CTextFormat::Insert(m_shell.Strings().Get(MEASURED_ID),
                             {e.m_sDate, CCalibrationAccuracy::OneDecimal(e.m_dWorstPx),
                              CCalibrationAccuracy::OneDecimal(e.m_dAveragePx)});
}

// Clears the previous list first, so an index from an earlier Open no longer matches.
void CPreviousCalibrations::Open() {
  m_items.clear();
  CCalibrationHistory history(m_shell.Services().m_registry, CurrentKey(m_shell));
  for (ScreenSizePreset group : kGroups)
    for (const HistoryEntry& e : history.List(group)) m_items.push_back({group, e, Label(group, e)});
}

// Rejects an index past the end without touching the store.
bool CPreviousCalibrations::Restore(size_t index) {
  if (index >= m_items.size()) return false;
  const Item item = m_items[index];
  CCalibrationStore& store = m_shell.Calibration();
  m_keep.Supersede();
  // What is in force now: rolled back to on failure, and handed to the keep-or-revert question on
  // success.
  const CalibrationSnapshot before = store.Snapshot();
  store.Current() = item.m_entry.m_values;
  store.SetScreenSizeMode(item.m_iPreset);
  // The OSD mode is written only once the driver has taken the values.
  if (!store.ApplyCalibration(true)) {
    store.Restore(before);
    return false;
  }
  store.WriteOsdMode(item.m_iPreset);
  const std::string line = "Calibration restored from " + item.m_entry.m_sDate;
  m_shell.MemoryLog().AppendWithTime(line.c_str());
  if (m_keep.Enabled()) m_keep.Start(before, {});
  return true;
}

}  // namespace kv
