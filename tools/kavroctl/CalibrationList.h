#pragma once
// The pen calibrations stored for one model, one per screen resolution (subkeys "W_H" of
// the model key, each value read from the user's hive first, as the tray program reads it).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "tabrix/settings/JsonValue.h"

namespace kv {

struct CalibrationEntry {
  uint32_t m_uWidth = 0;
  uint32_t m_uHeight = 0;
  double m_aValues[4] = {1.0, 1.0, 0.0, 0.0};  // ratio x, ratio y, offset x, offset y
};

class CCalibrationList {
 public:
  CCalibrationList(Registry& registry, const std::string& modelKey);
  const std::vector<CalibrationEntry>& Entries() const { return m_entries; }
  // "1920x1080" (or "1920_1080"); null when none is stored.
  const CalibrationEntry* Find(const std::string& resolution) const;

  std::string Text() const;
  CJsonValue Json() const;
  static std::string Text(const CalibrationEntry& entry);
  static CJsonValue Json(const CalibrationEntry& entry);
  // "W_H" into its numbers; false for any other key name.
  static bool ParseResolution(const std::string& text, uint32_t* width, uint32_t* height);

 private:
  void Add(Registry& registry, const std::string& modelKey, const std::string& subkey);
  std::vector<CalibrationEntry> m_entries;
};

}  // namespace kv
