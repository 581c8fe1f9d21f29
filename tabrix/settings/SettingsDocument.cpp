/*
 * Turns the registry's settings into the JSON document, and a JSON document back into a list of
 * pending registry writes. Export builds the schema, machine and user members. Each hive gives the
 * program key's values and one object per plain-named subkey, keeping only values that pass their
 * rule and turning DWORDs into the numbers people read. Read goes the other way: a size limit,
 * parsing and a schema check, then it refuses unknown members, out-of-scope names, wrong JSON
 * types and rule breaks. It stops at the first problem, with a dotted path in *why. Nothing here
 * writes to the registry.
 */
#include "tabrix/settings/SettingsDocument.h"

#include "tabrix/app/SettingsStore.h"

namespace kv {

namespace {

const char* HiveName(RegistryHive hive) {
  // Any hive other than the machine hive is called user; these names serve both as the document's
  // member names and as the prefix of skip messages.
  return hive == RegistryHive::LOCAL_MACHINE ? "machine" : "user";
}

// A model's subkey is one plain key name: it must not climb into another key.
bool PlainKeyName(const std::string& name) {
  if (name.empty() || name.size() > CSettingsDocument::MODEL_NAME_MAX) return false;
  for (unsigned char c : name) {
    // Refusing a backslash keeps a model name from turning into a deeper path once joined onto the
    // program key; forward slash, control bytes and DEL are refused too.
    if (c < 0x20 || c == '\\' || c == '/' || c == 0x7F) return false;
  }
  return true;
}

bool OnlyMembers(const CJsonValue& object, std::initializer_list<std::string_view> allowed,
                 const std::string& where, std::string* why) {
  for (const auto& member : object.Members()) {
    bool known = false;
    // Member names compare exactly, with case, unlike setting names, which Find matches without
    // regard to case.
    for (std::string_view name : allowed) known = known || member.first == name;
    if (!known) {
      *why = where + ": unknown member \"" + member.first + "\"";
      return false;
    }
  }
  return true;
}

// A text setting takes only a JSON string. Any other setting takes only a number the reader marked
// as an integer, so 1.0 and 1e2 are refused, and Stored then refuses numbers no DWORD holds. The
// rule itself is checked afterwards by the caller.
bool ToRegistryValue(const SettingRule& rule, const CJsonValue& json, RegistryValue* value) {
  if (CSettingRules::IsText(rule)) {
    if (json.GetKind() != CJsonValue::Kind::STRING) return false;
    value->m_uType = REG_TYPE_SZ;
    value->m_sText = json.AsString();
    return true;
  }
  if (!json.IsInteger()) return false;
  value->m_uType = REG_TYPE_DWORD;
  return CSettingRules::Stored(rule, json.AsInteger(), &value->m_uDword);
}

}  // namespace

CJsonValue CSettingsDocument::ExportValues(Registry& registry, RegistryHive hive,
                                           const std::string& key, SettingScope scope,
                                           std::vector<std::string>* skipped) {
  CJsonValue values = CJsonValue::Object();
  size_t count = 0;
  const SettingRule* rules = CSettingRules::Rules(&count);
  for (size_t i = 0; i < count; ++i) {
    const SettingRule& rule = rules[i];
    // Only rules of the requested scope are looked up, so model settings never appear in the
    // program object and program settings never appear in a model object.
    if (SettingsStore::Row(rule.m_id).m_scope != scope) continue;
    const char* name = CSettingRules::Name(rule);
    RegistryValue value;
    if (registry.QueryValue(hive, key, name, &value) != 0) continue;
    // The store's own "absent" marker is no value.
    if (value.m_uType == REG_TYPE_DWORD && value.m_uDword == SettingsStore::ABSENT_DWORD) continue;
    std::string why;
    if (!CSettingRules::Check(rule, value, &why)) {
      // A skip entry reads as hive name, key, value name and the reason from Check.
      if (skipped) skipped->push_back(std::string(HiveName(hive)) + " " + key + " " + name + ": " + why);
      continue;
    }
    // DWORDs are written as Shown numbers, so OSDmode exports as -1, and ToRegistryValue turns
    // that back into the same DWORD on import.
    values.Set(name, CSettingRules::IsText(rule)
                         ? CJsonValue::String(value.m_sText)
                         : CJsonValue::Integer(CSettingRules::Shown(rule, value.m_uDword)));
  }
  return values;
}

CJsonValue CSettingsDocument::ExportHive(Registry& registry, RegistryHive hive,
                                         std::vector<std::string>* skipped) {
  const std::string program = SettingsStore::PROGRAM_KEY;
  CJsonValue out = CJsonValue::Object();
  out.Set("program", ExportValues(registry, hive, program, SettingScope::PROGRAM, skipped));
  CJsonValue models = CJsonValue::Object();
  std::string subkey;
  // A subkey name that Read would refuse is left out, so the export stays importable.
  for (uint32_t i = 0; registry.EnumSubkey(hive, program, i, &subkey) == 0; ++i) {
    if (!PlainKeyName(subkey)) continue;
    // A model whose subkey holds no carried values is still exported, as an empty object.
    models.Set(subkey, ExportValues(registry, hive, program + "\\" + subkey, SettingScope::MODEL, skipped));
  }
  out.Set("models", std::move(models));
  return out;
}

CJsonValue CSettingsDocument::Export(Registry& registry, std::vector<std::string>* skipped) {
  CJsonValue document = CJsonValue::Object();
  // The schema is set first, and members keep their order, so it comes first in the written file.
  document.Set("schema", CJsonValue::Integer(SCHEMA));
  document.Set("machine", ExportHive(registry, RegistryHive::LOCAL_MACHINE, skipped));
  document.Set("user", ExportHive(registry, RegistryHive::CURRENT_USER, skipped));
  return document;
}

bool CSettingsDocument::ReadValues(const CJsonValue& values, RegistryHive hive,
                                   const std::string& key, SettingScope scope,
                                   const std::string& where, std::vector<SettingWrite>* writes,
                                   std::string* why) {
  if (values.GetKind() != CJsonValue::Kind::OBJECT) {
    *why = where + ": must be an object";
    return false;
  }
  // Members are checked in file order, and each one that passes appends a write at once; on a
  // later failure Read drops the whole list, because it hands writes on only after full success.
  for (const auto& [name, json] : values.Members()) {
    const SettingRule* rule = CSettingRules::Find(name);
    // Find ignores case, so a name spelt in another case is accepted, and the write later uses the
    // rule's own spelling.
    if (!rule || SettingsStore::Row(rule->m_id).m_scope != scope) {
      *why = where + ": \"" + name + "\" is not a setting of this place";
      return false;
    }
    RegistryValue value;
    std::string broken;
    if (!ToRegistryValue(*rule, json, &value)) {
      *why = where + "." + name + ": " + (CSettingRules::IsText(*rule) ? "must be a text" : "must be a whole number");
      return false;
    }
    if (!CSettingRules::Check(*rule, value, &broken)) {
      *why = where + "." + name + ": " + broken;
      return false;
    }
    writes->push_back({hive, key, rule, value});
  }
  return true;
}

bool CSettingsDocument::ReadHive(const CJsonValue& hiveValue, RegistryHive hive,
                                 const std::string& where, std::vector<SettingWrite>* writes,
                                 std::string* why) {
  if (hiveValue.GetKind() != CJsonValue::Kind::OBJECT) {
    *why = where + ": must be an object";
    return false;
  }
  // Any member other than program and models fails the whole file, so a misspelt member does not
  // go unnoticed.
  if (!OnlyMembers(hiveValue, {"program", "models"}, where, why)) return false;
  const std::string program = SettingsStore::PROGRAM_KEY;
  // Both members are optional: a hive object without them adds no writes.
  if (const CJsonValue* values = hiveValue.Find("program")) {
    if (!ReadValues(*values, hive, program, SettingScope::PROGRAM, where + ".program", writes, why))
      return false;
  }
  const CJsonValue* models = hiveValue.Find("models");
  if (!models) return true;
  if (models->GetKind() != CJsonValue::Kind::OBJECT) {
    *why = where + ".models: must be an object";
    return false;
  }
  for (const auto& [model, values] : models->Members()) {
    if (!PlainKeyName(model)) {
      *why = where + ".models: \"" + model + "\" is not a model name";
      return false;
    }
    if (!ReadValues(values, hive, program + "\\" + model, SettingScope::MODEL,
                    where + ".models." + model, writes, why))
      return false;
  }
  return true;
}

bool CSettingsDocument::Read(std::string_view text, std::vector<SettingWrite>* writes, std::string* why) {
  // The size is checked before parsing, so a file over 1048576 bytes is refused unparsed.
  if (text.size() > MAX_BYTES) {
    *why = "the file is larger than " + std::to_string(MAX_BYTES) + " bytes";
    return false;
  }
  CJsonValue document;
  std::string error;
  if (!CJsonValue::Parse(text, &document, &error)) {
    *why = "not valid JSON: " + error;
    return false;
  }
  if (document.GetKind() != CJsonValue::Kind::OBJECT) {
    *why = "the file must hold one object";
    return false;
  }
  const CJsonValue* schema = document.Find("schema");
  // The schema must be a JSON integer of at least 1; the string "1" and the number 1.0 are both
  // refused.
  if (!schema || !schema->IsInteger() || schema->AsInteger() < 1) {
    *why = "no schema number (\"schema\": 1)";
    return false;
  }
  // Schemas from 1 up to SCHEMA pass; with SCHEMA at 1, only 1 gets further.
  if (schema->AsInteger() > SCHEMA) {
    *why = "written by a newer version (schema " + std::to_string(schema->AsInteger()) +
           "); this version reads schema " + std::to_string(SCHEMA);
    return false;
  }
  // Unknown top-level members are checked after the schema, so a newer file reports its schema
  // rather than a member it adds.
  if (!OnlyMembers(document, {"schema", "machine", "user"}, "file", why)) return false;
  std::vector<SettingWrite> all;
  // Machine writes are collected before user writes, whatever order the file lists them in.
  for (RegistryHive hive : {RegistryHive::LOCAL_MACHINE, RegistryHive::CURRENT_USER}) {
    const CJsonValue* hiveValue = document.Find(HiveName(hive));
    if (hiveValue && !ReadHive(*hiveValue, hive, HiveName(hive), &all, why)) return false;
  }
  *writes = std::move(all);
  return true;
}

}  // namespace kv
