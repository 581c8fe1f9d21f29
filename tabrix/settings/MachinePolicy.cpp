/*
 * Reads, writes and enforces the machine policy key. Load walks the carried setting rules, queries
 * each name under the policy key of the machine hive, and keeps only values that pass the rule's
 * check, pairing each with its rule. Locked finds a setting by that rule pointer. Lock, Unlock and
 * UnlockAll change the key directly. Enforce copies each kept value into the program key and model
 * subkeys of both hives where the stored value differs, and EnforceNow reads the policy afresh
 * before every enforcement.
 */
#include "tabrix/settings/MachinePolicy.h"

namespace kv {

namespace {

// Values of different registry types never match; for a text only the string is compared and for a
// DWORD only the number, so leftover fields of the other kind are ignored.
bool SameValue(const RegistryValue& a, const RegistryValue& b) {
  if (a.m_uType != b.m_uType) return false;
  return a.m_uType == REG_TYPE_SZ ? a.m_sText == b.m_sText : a.m_uDword == b.m_uDword;
}

// Dispatches on the value's type: a text goes through SetString, anything else as a DWORD; the
// registry's error comes back unchanged.
uint32_t SetValue(Registry& registry, RegistryHive hive, const std::string& key,
                  const std::string& name, const RegistryValue& value) {
  return value.m_uType == REG_TYPE_SZ ? registry.SetString(hive, key, name, value.m_sText)
                                      : registry.SetDword(hive, key, name, value.m_uDword);
}

}  // namespace

CMachinePolicy CMachinePolicy::Load(Registry& registry, const LogFn& log) {
  CMachinePolicy policy;
  size_t count = 0;
  const SettingRule* rules = CSettingRules::Rules(&count);
  for (size_t i = 0; i < count; ++i) {
    const char* name = CSettingRules::Name(rules[i]);
    RegistryValue value;
    // A name missing from the policy key, or one that cannot be read, leaves that setting free
    // without a log line.
    if (registry.QueryValue(RegistryHive::LOCAL_MACHINE, POLICY_KEY, name, &value) != 0) continue;
    std::string why;
    if (!CSettingRules::Check(rules[i], value, &why)) {
      if (log) log(std::string("policy entry ") + name + " ignored: " + why);
      continue;
    }
    // The rule is kept by its address in the rule table, and Locked compares entries by that
    // pointer.
    policy.m_entries.push_back({&rules[i], value});
  }
  return policy;
}

const RegistryValue* CMachinePolicy::Locked(std::string_view name) const {
  // Find matches without regard to case; an unknown name gives null, which no stored entry holds,
  // so it reads as free.
  const SettingRule* rule = CSettingRules::Find(name);
  for (const PolicyEntry& entry : m_entries) {
    if (entry.m_pRule == rule) return &entry.m_value;
  }
  return nullptr;
}

uint32_t CMachinePolicy::Lock(Registry& registry, const SettingRule& rule, const RegistryValue& value) {
  return SetValue(registry, RegistryHive::LOCAL_MACHINE, POLICY_KEY, CSettingRules::Name(rule), value);
}

uint32_t CMachinePolicy::Unlock(Registry& registry, const SettingRule& rule) {
  uint32_t error = registry.DeleteValue(RegistryHive::LOCAL_MACHINE, POLICY_KEY, CSettingRules::Name(rule));
  // A delete error of 2 is reported as 0; any other code passes through to the caller.
  return error == 2 ? 0 : error;
}

uint32_t CMachinePolicy::UnlockAll(Registry& registry) {
  uint32_t error = registry.DeleteKey(RegistryHive::LOCAL_MACHINE, POLICY_KEY);
  return error == 2 ? 0 : error;
}

int CMachinePolicy::EnforceUnder(Registry& registry, RegistryHive hive, const std::string& key,
                                 SettingScope scope) const {
  int written = 0;
  for (const PolicyEntry& entry : m_entries) {
    const SettingRow& row = SettingsStore::Row(entry.m_pRule->m_id);
    // Program-scope entries are applied only to the program key, model-scope entries only to model
    // subkeys.
    if (row.m_scope != scope) continue;
    RegistryValue stored;
    const bool present = registry.QueryValue(hive, key, row.m_pszName, &stored) == 0;
    // An absent user value lets the machine's (locked) value through already.
    if (hive == RegistryHive::CURRENT_USER && !present) continue;
    // In the machine hive a missing value is written; a value already equal is skipped, so a
    // second Enforce right after a first one writes nothing.
    if (present && SameValue(stored, entry.m_value)) continue;
    // A failed write is neither counted nor reported, and the loop goes on with the next entry.
    if (SetValue(registry, hive, key, row.m_pszName, entry.m_value) == 0) ++written;
  }
  return written;
}

int CMachinePolicy::Enforce(Registry& registry) const {
  if (m_entries.empty()) return 0;
  int written = 0;
  for (RegistryHive hive : {RegistryHive::LOCAL_MACHINE, RegistryHive::CURRENT_USER}) {
    const std::string program = SettingsStore::PROGRAM_KEY;
    // A hive without the program key is skipped rather than created.
    if (registry.OpenKey(hive, program) != 0) continue;
    written += EnforceUnder(registry, hive, program, SettingScope::PROGRAM);
    std::string subkey;
    // Every subkey of the program key is treated as a model key, visited by index until EnumSubkey
    // returns nonzero.
    for (uint32_t i = 0; registry.EnumSubkey(hive, program, i, &subkey) == 0; ++i)
      written += EnforceUnder(registry, hive, program + "\\" + subkey, SettingScope::MODEL);
  }
  return written;
}

int CMachinePolicy::EnforceNow(Registry& registry, const LogFn& log) {
  // The loaded policy is a temporary, so each call sees the policy key as it is now.
  const int written = Load(registry, log).Enforce(registry);
  if (written > 0 && log) log("machine policy: " + std::to_string(written) + " locked value(s) put back");
  return written;
}

}  // namespace kv
