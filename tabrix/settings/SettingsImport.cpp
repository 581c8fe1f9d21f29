/*
 * Applies a settings file to the registry either as a whole or not at all. Run reads and checks
 * the document and refuses it when any value would change a setting the machine policy locks. It
 * then takes a named mutex to keep imports under the same lock name apart. WriteAll records each
 * target's previous value before writing and, on the first failed write, puts the earlier targets
 * back in reverse order. m_applied is cleared at the start of each Run and holds the writes only
 * after full success.
 */
#include "tabrix/settings/SettingsImport.h"

#include <chrono>
#include <thread>

#include "common/SystemError.h"
#include "platform/NamedMutex.h"
#include "tabrix/settings/MachinePolicy.h"

namespace kv {

namespace {

// The same test as the policy's: the types must match, then the text or the DWORD is compared.
bool Same(const RegistryValue& a, const RegistryValue& b) {
  if (a.m_uType != b.m_uType) return false;
  return a.m_uType == REG_TYPE_SZ ? a.m_sText == b.m_sText : a.m_uDword == b.m_uDword;
}

// Create is retried every 20 ms until it returns 0 or LOCK_WAIT_MS has passed; the deadline is
// checked only after an attempt, so at least one attempt is made.
bool TakeLock(CNamedMutex* lock, const CPaths& paths) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + milliseconds(CSettingsImport::LOCK_WAIT_MS);
  for (;;) {
    if (lock->Create(paths, CSettingsImport::LOCK_NAME) == 0) return true;
    if (steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

}  // namespace

uint32_t CSettingsImport::Put(const SettingWrite& write, const RegistryValue& value) {
  const char* name = CSettingRules::Name(*write.m_pRule);
  return value.m_uType == REG_TYPE_SZ
             ? m_registry.SetString(write.m_hive, write.m_sKey, name, value.m_sText)
             : m_registry.SetDword(write.m_hive, write.m_sKey, name, value.m_uDword);
}

uint32_t CSettingsImport::WriteAll(const std::vector<SettingWrite>& writes, size_t* failedAt) {
  // All previous values are read before any write, so a value named twice is remembered as it was
  // before the import, not as the first write left it.
  std::vector<Previous> before(writes.size());
  for (size_t i = 0; i < writes.size(); ++i) {
    const SettingWrite& w = writes[i];
    before[i].m_bPresent = m_registry.QueryValue(w.m_hive, w.m_sKey, CSettingRules::Name(*w.m_pRule),
                                                 &before[i].m_value) == 0;
  }
  for (size_t i = 0; i < writes.size(); ++i) {
    uint32_t error = Put(writes[i], writes[i].m_value);
    if (error == 0) continue;
    *failedAt = i;
    // Undo in reverse order, so a value named twice ends as it was first found.
    for (size_t j = i; j-- > 0;) {
      const SettingWrite& w = writes[j];
      // Errors while restoring are ignored; the error returned is the one from the failed write.
      if (before[j].m_bPresent)
        Put(w, before[j].m_value);
      else
        m_registry.DeleteValue(w.m_hive, w.m_sKey, CSettingRules::Name(*w.m_pRule));
    }
    return error;
  }
  return 0;
}

ImportResult CSettingsImport::Run(std::string_view text, std::string* message) {
  m_applied.clear();
  std::vector<SettingWrite> writes;
  std::string why;
  if (!CSettingsDocument::Read(text, &writes, &why)) {
    *message = "nothing imported: " + why;
    return ImportResult::INVALID;
  }
  const CMachinePolicy policy = CMachinePolicy::Load(m_registry);
  std::string locked;
  for (const SettingWrite& w : writes) {
    // A write equal to the locked value is allowed; only one that would change it blocks the
    // import.
    const RegistryValue* fixed = policy.Locked(CSettingRules::Name(*w.m_pRule));
    if (fixed && !Same(*fixed, w.m_value)) {
      // Builds one comma-separated list of names for the message, so a name met in both hives is
      // listed once.
      if (locked.find(CSettingRules::Name(*w.m_pRule)) == std::string::npos)
        locked += std::string(locked.empty() ? "" : ", ") + CSettingRules::Name(*w.m_pRule);
    }
  }
  // The policy is checked before the lock is taken and before any write, so a locked conflict
  // leaves the registry untouched.
  if (!locked.empty()) {
    *message = "nothing imported: set by your administrator: " + locked;
    return ImportResult::LOCKED;
  }
  // The lock object stays in scope through WriteAll and the building of the message.
  CNamedMutex lock;
  if (!TakeLock(&lock, m_paths)) {
    *message = "nothing imported: another settings import is still running";
    return ImportResult::REFUSED;
  }
  size_t failedAt = 0;
  const uint32_t error = WriteAll(writes, &failedAt);
  if (error != 0) {
    // failedAt is set only when WriteAll fails, so here it indexes the write that failed, and
    // earlier writes have already been put back.
    const SettingWrite& w = writes[failedAt];
    *message = std::string("nothing imported: cannot write ") + CSettingRules::Name(*w.m_pRule) +
               " to the " + (w.m_hive == RegistryHive::LOCAL_MACHINE ? "machine" : "user") +
               " hive (system error " + std::to_string(error) + ")" +
               (error == ERROR_CODE_ACCESS_DENIED ? "; the machine hive needs root/administrator" : "");
    return ImportResult::REFUSED;
  }
  // After a full success the applied writes are kept for the caller; writes is moved from and is
  // not used afterwards.
  m_applied = std::move(writes);
  *message = "imported " + std::to_string(m_applied.size()) + " value(s)";
  return ImportResult::APPLIED;
}

}  // namespace kv
