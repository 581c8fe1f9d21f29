#pragma once
// A pen calibration as it stood before a change, for putting it back exactly: the values
// in force, the screen-size preset, and the four stored texts under the resolution's key
// in each hive with their type, absent ones included (putting back means deleting those).
#include <array>
#include <optional>
#include <string>

#include "platform/Registry.h"

#include "tabrix/calibration/CalibrationValues.h"
#include "tabrix/calibration/ScreenSizePreset.h"

namespace kv {

struct CalibrationSnapshot {
  static constexpr size_t HIVES = 2;  // machine, user
  static constexpr size_t VALUES = 4;

  CalibrationValues m_values;
  ScreenSizePreset m_iScreenSizeMode = PRESET_NONE;
  ScreenSizePreset m_iOsdMode = PRESET_NONE;
  std::string m_sKey;
  std::array<std::array<std::optional<RegistryValue>, VALUES>, HIVES> m_stored;
};

}  // namespace kv
