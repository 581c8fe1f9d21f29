#pragma once
// The settings file administrators move between machines: both hives of the tray
// program's settings as JSON, under a schema number that grows when the format changes.
//   { "schema": 1,
//     "machine": { "program": { NAME: VALUE, ... }, "models": { MODEL: { NAME: VALUE } } },
//     "user":    { ... the same ... } }
// A DWORD is a JSON integer (OSDmode -1 for none), a text a JSON string. Only values a hive
// holds are written; reading checks every name, type and value against the settings'
// rules before anything is handed on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"
#include "tabrix/settings/JsonValue.h"
#include "tabrix/settings/SettingRules.h"

namespace kv {

struct SettingWrite {
  RegistryHive m_hive;
  std::string m_sKey;
  const SettingRule* m_pRule;
  RegistryValue m_value;
};

class CSettingsDocument {
 public:
  static constexpr int64_t SCHEMA = 1;
  static constexpr size_t MAX_BYTES = 1u << 20;
  static constexpr size_t MODEL_NAME_MAX = 63;

  // Stored values that break their rule (written by hand) are left out and named in
  // *skipped, so that what is exported can always be imported.
  static CJsonValue Export(Registry& registry, std::vector<std::string>* skipped);
  // False with *why when the text is not a whole, valid settings file of this schema.
  static bool Read(std::string_view text, std::vector<SettingWrite>* writes, std::string* why);

 private:
  static CJsonValue ExportValues(Registry& registry, RegistryHive hive, const std::string& key,
                                 SettingScope scope, std::vector<std::string>* skipped);
  static CJsonValue ExportHive(Registry& registry, RegistryHive hive, std::vector<std::string>* skipped);
  static bool ReadValues(const CJsonValue& values, RegistryHive hive, const std::string& key,
                         SettingScope scope, const std::string& where,
                         std::vector<SettingWrite>* writes, std::string* why);
  static bool ReadHive(const CJsonValue& hiveValue, RegistryHive hive, const std::string& where,
                       std::vector<SettingWrite>* writes, std::string* why);
};

}  // namespace kv
