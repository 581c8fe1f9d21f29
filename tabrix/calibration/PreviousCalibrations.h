#pragma once
// "Previous calibrations...": the kept calibrations of the current resolution, the user's
// own and each preset's, newest first within each, and bringing one of them back. A
// restored calibration goes through the keep-or-revert question like any other change.
#include <cstdint>
#include <string>
#include <vector>

#include "tabrix/calibration/CalibrationHistory.h"

namespace kv {

class CAppShell;
class CKeepOrRevert;

class CPreviousCalibrations {
 public:
  static constexpr uint32_t TITLE_ID = 61408;
  static constexpr uint32_t MEASURED_ID = 61409;  // "%1   worst %2 px, average %3 px"
  static constexpr uint32_t PRESET_ITEM_ID = 61410;
  static constexpr uint32_t RESTORE_ID = 61411;
  static constexpr uint32_t EMPTY_ID = 61412;

  struct Item {
    ScreenSizePreset m_iPreset = PRESET_NONE;
    HistoryEntry m_entry;
    std::string m_sLabel;
  };

  CPreviousCalibrations(CAppShell& shell, CKeepOrRevert& keep) : m_shell(shell), m_keep(keep) {}

  void Open();
  const std::vector<Item>& Items() const { return m_items; }
  // False when the index is stale or the driver did not take the values; what was in
  // force then stays.
  bool Restore(size_t index);

 private:
  std::string Label(ScreenSizePreset preset, const HistoryEntry& entry) const;

  CAppShell& m_shell;
  CKeepOrRevert& m_keep;
  std::vector<Item> m_items;
};

}  // namespace kv
