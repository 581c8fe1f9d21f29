#pragma once
// The settings an administrator may carry between machines, and for each the rule the
// property pages and dialogs enforce when a person sets it. A value that breaks its rule
// could never have been chosen in the program, so a file or policy that holds one is
// refused rather than handed to the driver or the panel.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Registry.h"
#include "tabrix/app/SettingsStore.h"

namespace kv {

enum class RuleKind {
  RANGE,        // a DWORD between m_iLow and m_iHigh
  RANGE_SIGNED, // a DWORD read as signed (-1 = none), between m_iLow and m_iHigh
  ROTATION,     // 0, 90, 180 or 270
  PEN_BUTON,    // byte 0 and byte 1 each 0 or 1, nothing above
  INPUT_MODE,   // input 0-2, touch 0-2, never Pen with Dual
  HOT_KEY,      // "", one letter or digit, or F1 to F12
  TEXT          // at most m_iHigh characters, no control characters
};

struct SettingRule {
  SettingId m_id;
  RuleKind m_kind;
  int64_t m_iLow;
  int64_t m_iHigh;
};

class CSettingRules {
 public:
  // The exportable settings, program values first, in the value table's order.
  static const SettingRule* Rules(size_t* count);
  // By value name, without regard to case; null for a name that is not carried.
  static const SettingRule* Find(std::string_view name);
  static const char* Name(const SettingRule& rule) { return SettingsStore::Row(rule.m_id).m_pszName; }
  static bool IsText(const SettingRule& rule) {
    return SettingsStore::Row(rule.m_id).m_type == SettingType::TEXT;
  }
  // True when the value has the setting's type and keeps its rule; else *why says how it
  // breaks it, in words for the person who wrote the file.
  static bool Check(const SettingRule& rule, const RegistryValue& value, std::string* why);
  // A DWORD as the person reads it: OSDmode -1 rather than 4294967295.
  static int64_t Shown(const SettingRule& rule, uint32_t stored);
  // The stored DWORD for a number as written; false when no DWORD holds it.
  static bool Stored(const SettingRule& rule, int64_t shown, uint32_t* stored);
};

}  // namespace kv
