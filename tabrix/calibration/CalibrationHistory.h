#pragma once
// The last five calibrations kept, per resolution and per screen-size preset (a manual
// calibration counts as its own group), in the user hive with their date and accuracy, so
// that a good one can be brought back after a bad one. Entries are texts
// "date;ratioX;ratioY;offsetX;offsetY;worst;average" under values "0" (newest) to "4";
// an entry that does not read back whole is skipped, never half used.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Registry.h"
#include "tabrix/calibration/CalibrationValues.h"
#include "tabrix/calibration/ScreenSizePreset.h"

namespace kv {

struct HistoryEntry {
  std::string m_sDate;  // "YYYY-MM-DD HH:MM"
  CalibrationValues m_values;
  double m_dWorstPx = -1.0;  // negative: not measured (a preset)
  double m_dAveragePx = -1.0;
};

class CCalibrationHistory {
 public:
  static constexpr size_t KEPT = 5;
  static constexpr size_t DATE_MAX = 32;

  CCalibrationHistory(Registry& registry, std::string resolutionKey)
      : m_registry(registry), m_sResolutionKey(std::move(resolutionKey)) {}

  // "History\Manual", "History\WIDE", ...
  static std::string GroupName(ScreenSizePreset preset);
  std::string GroupKey(ScreenSizePreset preset) const;
  // Newest first.
  std::vector<HistoryEntry> List(ScreenSizePreset preset);
  void Add(ScreenSizePreset preset, const HistoryEntry& entry);

  static std::string DateText(const LocalTime& t);
  static std::string Format(const HistoryEntry& entry);
  static std::optional<HistoryEntry> Parse(const std::string& text);

 private:
  Registry& m_registry;
  std::string m_sResolutionKey;
};

}  // namespace kv
