#pragma once
// Applying a settings file: read and checked whole first, refused when it would change a
// value the machine policy locks, then written to both hives under one named lock, so that
// two imports at once never mix. A write that fails puts every value written before it back
// as it was: the hives hold either the whole file or nothing of it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Paths.h"
#include "platform/Registry.h"
#include "tabrix/settings/SettingsDocument.h"

namespace kv {

enum class ImportResult {
  APPLIED,
  INVALID,   // the file: malformed, newer schema, a value out of its rule
  LOCKED,    // it would change a value the machine policy fixes
  REFUSED    // a hive could not be written (rights), or another import held the lock too long
};

class CSettingsImport {
 public:
  static constexpr const char* LOCK_NAME = "KV_SETTINGS_IMPORT";
  static constexpr int LOCK_WAIT_MS = 10000;

  CSettingsImport(Registry& registry, CPaths paths) : m_registry(registry), m_paths(std::move(paths)) {}
  // *message: what was done, or why nothing was.
  ImportResult Run(std::string_view text, std::string* message);
  // The writes of the last successful run.
  const std::vector<SettingWrite>& Applied() const { return m_applied; }

 private:
  struct Previous {
    bool m_bPresent = false;
    RegistryValue m_value;
  };
  // 0, or the error of the first write that failed after undoing the ones before it.
  uint32_t WriteAll(const std::vector<SettingWrite>& writes, size_t* failedAt);
  uint32_t Put(const SettingWrite& write, const RegistryValue& value);

  Registry& m_registry;
  CPaths m_paths;
  std::vector<SettingWrite> m_applied;
};

}  // namespace kv
