/*
 * Keeps the last KEPT calibrations of each preset in the current-user registry, one string per
 * slot named "0", "1" and on, under the resolution key's History subkey for that preset. An entry
 * is a semicolon-separated line of a date, the four calibration values and two error figures;
 * Parse refuses anything out of shape or range, so List returns only entries that read back whole.
 * Add rewrites the whole group with the newest entry in slot 0.
 */
#include "tabrix/calibration/CalibrationHistory.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kv {

namespace {

// A date and six numbers.
constexpr size_t kFields = 7;
// Beyond these a stored entry was not written by us.
constexpr double kRatioMin = 0.01, kRatioMax = 100.0, kOffsetLimit = 1.0e6, kErrorLimit = 1.0e6;

bool ToDouble(const std::string& text, double* value) {
  // Empty or over-long text is refused; the whole text must be consumed, so "1.5x" fails, and
  // overflow (errno) and "inf" or "nan" (not finite) fail too.
  if (text.empty() || text.size() > 40) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(';', start);
    fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    // Splitting stops once there are more than kFields pieces, so a text full of semicolons ends
    // with 8 fields and is refused by Parse's size check.
    if (end == std::string::npos || fields.size() > kFields) return fields;
    start = end + 1;
  }
}

}  // namespace

std::string CCalibrationHistory::GroupName(ScreenSizePreset preset) {
  const char* name = PresetKeyName(preset);
  // A preset without a key name is filed under "Manual".
  return name ? name : "Manual";
}

std::string CCalibrationHistory::GroupKey(ScreenSizePreset preset) const {
  return m_sResolutionKey + "\\History\\" + GroupName(preset);
}

std::string CCalibrationHistory::DateText(const LocalTime& t) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.m_iYear, t.m_iMonth, t.m_iDay,
                t.m_iHour, t.m_iMinute);
  return text;
}

std::string CCalibrationHistory::Format(const HistoryEntry& e) {
  char text[256];
  // The date is cut to DATE_MAX characters; ratios and offsets keep six decimals and the errors
  // two.
  std::snprintf(text, sizeof text, "%.*s;%.6f;%.6f;%.6f;%.6f;%.2f;%.2f", static_cast<int>(DATE_MAX),
                e.m_sDate.c_str(), e.m_values.m_dRatioX, e.m_values.m_dRatioY, e.m_values.m_dOffsetX,
                e.m_values.m_dOffsetY, e.m_dWorstPx, e.m_dAveragePx);
  return text;
}

std::optional<HistoryEntry> CCalibrationHistory::Parse(const std::string& text) {
  // Texts may come back with their terminator.
  const std::vector<std::string> f = Split(text.substr(0, text.find('\0')));
  if (f.size() != kFields || f[0].empty() || f[0].size() > DATE_MAX) return std::nullopt;
  for (char c : f[0])
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return std::nullopt;
  HistoryEntry e;
  e.m_sDate = f[0];
  double v[6];
  for (size_t i = 0; i < 6; ++i)
    if (!ToDouble(f[i + 1], &v[i])) return std::nullopt;
  for (int i = 0; i < 2; ++i)
    if (v[i] < kRatioMin || v[i] > kRatioMax) return std::nullopt;
  for (int i = 2; i < 4; ++i)
    if (std::fabs(v[i]) > kOffsetLimit) return std::nullopt;
  // Negative errors are let through and stored as -1.
  if (v[4] > kErrorLimit || v[5] > kErrorLimit) return std::nullopt;
  e.m_values = {v[0], v[1], v[2], v[3]};
  e.m_dWorstPx = v[4] < 0 ? -1.0 : v[4];
  e.m_dAveragePx = v[5] < 0 ? -1.0 : v[5];
  return e;
}

std::vector<HistoryEntry> CCalibrationHistory::List(ScreenSizePreset preset) {
  std::vector<HistoryEntry> entries;
  const std::string key = GroupKey(preset);
  // Missing or unreadable slots are skipped, so the list can be shorter than KEPT and its indexes
  // need not match the slot names.
  for (size_t i = 0; i < KEPT; ++i) {
    std::string text;
    if (m_registry.QueryString(RegistryHive::CURRENT_USER, key, std::to_string(i), &text) != 0) continue;
    if (auto e = Parse(text)) entries.push_back(*e);
  }
  return entries;
}

void CCalibrationHistory::Add(ScreenSizePreset preset, const HistoryEntry& entry) {
  std::vector<HistoryEntry> entries = List(preset);
  entries.insert(entries.begin(), entry);
  // The new entry goes first and anything past KEPT drops off; slots past the list's end are
  // deleted so no older entry survives, and unreadable entries vanish with the rewrite.
  if (entries.size() > KEPT) entries.resize(KEPT);
  const std::string key = GroupKey(preset);
  for (size_t i = 0; i < KEPT; ++i) {
    const std::string name = std::to_string(i);
    if (i < entries.size())
      m_registry.SetString(RegistryHive::CURRENT_USER, key, name, Format(entries[i]));
    else
      m_registry.DeleteValue(RegistryHive::CURRENT_USER, key, name);
  }
}

}  // namespace kv
