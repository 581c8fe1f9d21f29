#pragma once
// The machine policy of a shared room: chosen settings fixed by an administrator under one
// key of the machine hive, each value holding the setting's locked value under the
// setting's own name, for every display model. Users cannot write the machine hive, so the
// lock holds; the tray program puts a locked value back where a user's hive disagrees, the
// property pages show it greyed, and settings import refuses to change it.
// An entry written by hand that is not a carried setting, has the wrong type or breaks the
// setting's rule is ignored and told to the log: a broken policy never stops the program.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"
#include "tabrix/settings/SettingRules.h"

namespace kv {

struct PolicyEntry {
  const SettingRule* m_pRule;
  RegistryValue m_value;
};

class CMachinePolicy {
 public:
  static constexpr const char* POLICY_KEY = "SOFTWARE\\KAVRO\\Corvane\\Policy";
  using LogFn = std::function<void(const std::string&)>;

  static CMachinePolicy Load(Registry& registry, const LogFn& log = {});
  const std::vector<PolicyEntry>& Entries() const { return m_entries; }
  // The locked value of a setting, or null when it is free.
  const RegistryValue* Locked(std::string_view name) const;
  bool IsLocked(std::string_view name) const { return Locked(name) != nullptr; }

  // Each 0 or the registry's error (5 when the caller may not write the machine hive).
  static uint32_t Lock(Registry& registry, const SettingRule& rule, const RegistryValue& value);
  static uint32_t Unlock(Registry& registry, const SettingRule& rule);
  static uint32_t UnlockAll(Registry& registry);

  // Puts each locked value into every model key and the program key of both hives where
  // the stored value differs; a hive that cannot be written is skipped. The number of
  // values written.
  int Enforce(Registry& registry) const;
  // Load and Enforce in one, telling the log what was put back; for the tray program
  // before it sends the stored settings to the panel and the driver.
  static int EnforceNow(Registry& registry, const LogFn& log);

 private:
  int EnforceUnder(Registry& registry, RegistryHive hive, const std::string& key,
                   SettingScope scope) const;

  std::vector<PolicyEntry> m_entries;
};

}  // namespace kv
