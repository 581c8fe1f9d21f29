/*
 * Builds the calibration list for one model from the registry. It reads the model key's subkeys
 * from both hives and keeps each subkey name once. Each of the four values in a subkey is read
 * from the user hive first. The list is then sorted by width, then height, and Find, Text and Json
 * only read it. Find's pointers point into the vector, which only the constructor fills.
 */
#include "tools/kavroctl/CalibrationList.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "tabrix/calibration/CalibrationStore.h"

namespace kv {

namespace {

const char* const kNames[4] = {CCalibrationStore::RATIO_X, CCalibrationStore::RATIO_Y,
                               CCalibrationStore::OFFSET_X, CCalibrationStore::OFFSET_Y};

// Accepts 1 to 5 digits, all consumed and not zero: "1920" gives 1920, while "0", "19a" and
// "123456" fail.
bool ParseNumber(const std::string& text, uint32_t* out) {
  if (text.empty() || text.size() > 5) return false;
  auto r = std::from_chars(text.data(), text.data() + text.size(), *out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && *out != 0;
}

}  // namespace

bool CCalibrationList::ParseResolution(const std::string& text, uint32_t* width, uint32_t* height) {
  // Splits at the first '_' or 'x', so "1920x1080" and "1920_1080" both give 1920 and 1080. With a
  // second separator, from_chars leaves part of the tail unconsumed, and the parse fails.
  size_t cut = text.find_first_of("_x");
  if (cut == std::string::npos) return false;
  return ParseNumber(text.substr(0, cut), width) && ParseNumber(text.substr(cut + 1), height);
}

CCalibrationList::CCalibrationList(Registry& registry, const std::string& modelKey) {
  std::vector<std::string> seen;
  for (RegistryHive hive : {RegistryHive::CURRENT_USER, RegistryHive::LOCAL_MACHINE}) {
    std::string name;
    for (uint32_t i = 0; registry.EnumSubkey(hive, modelKey, i, &name) == 0; ++i) {
      // A name present in both hives is added only once; Add itself reads each value from either
      // hive.
      if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
      seen.push_back(name);
      Add(registry, modelKey, name);
    }
  }
  // Width first, then height: 1280_1024 sorts before 1920_1080, which sorts before 1920_1200.
  std::sort(m_entries.begin(), m_entries.end(), [](const CalibrationEntry& a, const CalibrationEntry& b) {
    return a.m_uWidth != b.m_uWidth ? a.m_uWidth < b.m_uWidth : a.m_uHeight < b.m_uHeight;
  });
}

void CCalibrationList::Add(Registry& registry, const std::string& modelKey, const std::string& subkey) {
  CalibrationEntry entry;
  // Only "W_H" names are stored; "1920x1080" parses but is skipped here.
  if (!ParseResolution(subkey, &entry.m_uWidth, &entry.m_uHeight) || subkey.find('x') != std::string::npos)
    return;
  const std::string key = modelKey + "\\" + subkey;
  bool any = false;
  // A value missing or empty in both hives keeps the entry's default (ratio 1, offset 0).
  for (int v = 0; v < 4; ++v) {
    for (RegistryHive hive : {RegistryHive::CURRENT_USER, RegistryHive::LOCAL_MACHINE}) {
      std::string text;
      if (registry.QueryString(hive, key, kNames[v], &text) != 0 || text.empty()) continue;
      double value = 0;
      auto r = std::from_chars(text.data(), text.data() + text.size(), value);
      // A value written by hand that is no number reads as the tray program reads it: 0.
      entry.m_aValues[v] = (r.ec == std::errc() && std::isfinite(value)) ? value : 0.0;
      any = true;
      break;
    }
  }
  // A subkey with none of the four values stored is left out of the list.
  if (any) m_entries.push_back(entry);
}

const CalibrationEntry* CCalibrationList::Find(const std::string& resolution) const {
  uint32_t w = 0, h = 0;
  // Linear search over the sorted entries; the first one whose width and height both match is
  // returned.
  if (!ParseResolution(resolution, &w, &h)) return nullptr;
  for (const CalibrationEntry& e : m_entries) {
    if (e.m_uWidth == w && e.m_uHeight == h) return &e;
  }
  return nullptr;
}

std::string CCalibrationList::Text(const CalibrationEntry& e) {
  char line[160];
  std::snprintf(line, sizeof line, "%ux%u: ratio %.3f/%.3f, offset %.1f/%.1f px\n", e.m_uWidth,
                e.m_uHeight, e.m_aValues[0], e.m_aValues[1], e.m_aValues[2], e.m_aValues[3]);
  return line;
}

std::string CCalibrationList::Text() const {
  if (m_entries.empty()) return "no calibration stored\n";
  std::string text;
  for (const CalibrationEntry& e : m_entries) text += Text(e);
  return text;
}

CJsonValue CCalibrationList::Json(const CalibrationEntry& e) {
  CJsonValue j = CJsonValue::Object();
  j.Set("resolution", CJsonValue::String(std::to_string(e.m_uWidth) + "x" + std::to_string(e.m_uHeight)));
  j.Set("ratioX", CJsonValue::Number(e.m_aValues[0]));
  j.Set("ratioY", CJsonValue::Number(e.m_aValues[1]));
  j.Set("offsetX", CJsonValue::Number(e.m_aValues[2]));
  j.Set("offsetY", CJsonValue::Number(e.m_aValues[3]));
  return j;
}

CJsonValue CCalibrationList::Json() const {
  CJsonValue list = CJsonValue::Array();
  for (const CalibrationEntry& e : m_entries) list.Append(Json(e));
  return list;
}

}  // namespace kv
