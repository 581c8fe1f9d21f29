/*
 * Holds the fixed table of carried settings, with each one's rule kind and bounds, and checks
 * registry values against it. Check first requires the registry type that the settings store row
 * declares. It then dispatches on the rule kind to a range test, a fixed set, a bit-field test or
 * a text test, and writes a reason into *why on failure. Shown and Stored convert between a stored
 * DWORD and the number a person reads, so RANGE_SIGNED values round-trip through negative numbers.
 * Find searches the table linearly by store name.
 */
#include "tabrix/settings/SettingRules.h"

#include <cctype>

namespace kv {

namespace {

using K = RuleKind;
using I = SettingId;

// Ranges are those of the pages' sliders and lists; the program-wide values, which no page
// sets, get the bounds within which the program still behaves.
constexpr SettingRule kRules[] = {
    {I::SELECT_LANGUAGE, K::TEXT, 0, 63},
    {I::WAIT_SERVICE_TIME_OUT_SECONDS, K::RANGE, 1, 3600},
    {I::LOG_SIZE, K::RANGE, 16, 1048576},
    {I::LOG_FILE_NAME, K::TEXT, 0, 254},
    {I::DBL_CLICK, K::RANGE, 8, 64},
    {I::SINGLE_CLICK, K::RANGE, 8, 32},
    {I::SINGLE_CLICK_TYPE, K::RANGE, 0, 1},
    {I::DBL_CLICK_INTERVAL, K::RANGE, 300, 1000},
    {I::OSD_MODE, K::RANGE_SIGNED, -1, 2},
    {I::PEN_BUTON, K::PEN_BUTON, 0, 0},
    {I::CALIB_DISP, K::RANGE, 0, 1},
    {I::STARTUP_CALIB_DISP, K::RANGE, 0, 1},
    {I::CALIB_SHORT_KEY, K::HOT_KEY, 0, 0},
    {I::CALIB_EASY_KEY, K::HOT_KEY, 0, 0},
    {I::CALIB_DIRECT_KEY_0, K::HOT_KEY, 0, 0},
    {I::CALIB_DIRECT_KEY_1, K::HOT_KEY, 0, 0},
    {I::CALIB_DIRECT_KEY_2, K::HOT_KEY, 0, 0},
    {I::INPUT_MODE, K::INPUT_MODE, 0, 0},
    {I::REGION_DETECTION, K::RANGE, 0, 1},
    {I::DISP_PASS_DLG, K::RANGE, 0, 1},
    {I::ROTATION_ANGLE, K::ROTATION, 0, 0},
    {I::DETAIL_RESOLUTION_X, K::RANGE, 1, 32767},
    {I::DETAIL_RESOLUTION_Y, K::RANGE, 1, 32767},
};

// Different lengths fail at once; each byte goes through tolower after a cast to unsigned char, so
// bytes above 127 never reach tolower as negative values.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// An empty text is accepted. A single "F" passes as a letter. Two characters need F and 1-9, three
// need F1 and 0-2, so "F0" and "F13" are refused, and a lowercase "f" is accepted like "F".
bool CheckHotKey(const std::string& text) {
  if (text.empty()) return true;
  if (text.size() == 1) return std::isalnum(static_cast<unsigned char>(text[0])) != 0;
  if (text[0] != 'F' && text[0] != 'f') return false;
  if (text.size() == 2) return text[1] >= '1' && text[1] <= '9';
  return text.size() == 3 && text[1] == '1' && text[2] >= '0' && text[2] <= '2';
}

// Length is counted in bytes of the string, not in characters of a multi-byte encoding.
bool CheckText(const std::string& text, int64_t longest, std::string* why) {
  if (static_cast<int64_t>(text.size()) > longest) {
    *why = "longer than " + std::to_string(longest) + " characters";
    return false;
  }
  for (unsigned char c : text) {
    // Bytes 0x80 and above pass; only bytes below 0x20 and DEL are refused.
    if (c < 0x20 || c == 0x7F) {
      *why = "holds a control character";
      return false;
    }
  }
  return true;
}

bool CheckInputMode(uint32_t v, std::string* why) {
  // Example: 0x21 gives input 1 and touch 2 and passes, 0x22 gives 2 and 2 and is refused, and
  // 0x100 fails because bits above 7 are set.
  const uint32_t input = v & 15, touch = (v >> 4) & 15;
  if ((v >> 8) != 0 || input > 2 || touch > 2) {
    *why = "input mode must be 0-2 (bits 0-3) and touch mode 0-2 (bits 4-7)";
    return false;
  }
  if (input == 2 && touch == 2) {
    *why = "the Pen input mode cannot go with the Dual touch mode";
    return false;
  }
  return true;
}

}  // namespace

const SettingRule* CSettingRules::Rules(size_t* count) {
  *count = sizeof kRules / sizeof kRules[0];
  return kRules;
}

const SettingRule* CSettingRules::Find(std::string_view name) {
  for (const SettingRule& rule : kRules) {
    if (EqualNoCase(name, Name(rule))) return &rule;
  }
  return nullptr;
}

// For RANGE_SIGNED the DWORD is reinterpreted as a signed 32-bit value, so 4294967295 reads as -1;
// other kinds keep 0 to 4294967295.
int64_t CSettingRules::Shown(const SettingRule& rule, uint32_t stored) {
  if (rule.m_kind == K::RANGE_SIGNED) return static_cast<int32_t>(stored);
  return stored;
}

bool CSettingRules::Stored(const SettingRule& rule, int64_t shown, uint32_t* stored) {
  // Only the DWORD's own bounds are tested here, and the rule's bounds are left to Check. Example:
  // -1 for OSDmode stores 4294967295, while -1 for a RANGE setting is refused.
  const int64_t low = rule.m_kind == K::RANGE_SIGNED ? INT32_MIN : 0;
  const int64_t high = rule.m_kind == K::RANGE_SIGNED ? INT32_MAX : UINT32_MAX;
  if (shown < low || shown > high) return false;
  *stored = static_cast<uint32_t>(shown);
  return true;
}

bool CSettingRules::Check(const SettingRule& rule, const RegistryValue& value, std::string* why) {
  std::string unused;
  // A null why is redirected to a local, so callers may pass null.
  if (!why) why = &unused;
  const bool text = IsText(rule);
  // The expected registry type comes from the settings store row, not from the rule kind.
  if (value.m_uType != (text ? REG_TYPE_SZ : REG_TYPE_DWORD)) {
    *why = text ? "must be a text" : "must be a whole number";
    return false;
  }
  const uint32_t v = value.m_uDword;
  switch (rule.m_kind) {
    case K::RANGE:
    case K::RANGE_SIGNED: {
      const int64_t shown = Shown(rule, v);
      // Example: OSDmode stored as 4294967295 shows -1, which lies inside -1 to 2 and passes; a
      // stored 5 shows 5 and fails.
      if (shown >= rule.m_iLow && shown <= rule.m_iHigh) return true;
      *why = "must be between " + std::to_string(rule.m_iLow) + " and " + std::to_string(rule.m_iHigh);
      return false;
    }
    case K::ROTATION:
      if (v == 0 || v == 90 || v == 180 || v == 270) return true;
      *why = "must be 0, 90, 180 or 270";
      return false;
    case K::PEN_BUTON:
      // 0x0101 passes with both buttons at 1; 0x0102 fails on byte 0, and 0x10000 fails on the
      // bits above 15.
      if ((v >> 16) == 0 && (v & 0xFF) <= 1 && ((v >> 8) & 0xFF) <= 1) return true;
      *why = "each button must be 0 or 1 (bits 0-7 and 8-15)";
      return false;
    case K::INPUT_MODE:
      return CheckInputMode(v, why);
    case K::HOT_KEY:
      if (CheckHotKey(value.m_sText)) return true;
      *why = "must be empty, one letter or digit, or F1 to F12";
      return false;
    case K::TEXT:
      // TEXT uses m_iHigh as the longest allowed length; m_iLow is not read.
      return CheckText(value.m_sText, rule.m_iHigh, why);
  }
  // Reached only for a kind the switch does not list.
  return false;
}

}  // namespace kv
