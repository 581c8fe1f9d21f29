/*
 * Typed reads on top of the backend's QueryValue: each passes its error code on unchanged, answers
 * ERROR_CODE_INVALID_DATA for a value of another type, and writes only through a non-null out
 * pointer.
 */
#include "platform/Registry.h"

#include "common/SystemError.h"

namespace kv {

uint32_t Registry::QueryDword(RegistryHive hive, const std::string& key, const std::string& name,
                              uint32_t* value) {
  RegistryValue v;
  if (uint32_t rc = QueryValue(hive, key, name, &v)) return rc;
  if (v.m_uType != REG_TYPE_DWORD) return ERROR_CODE_INVALID_DATA;
  if (value) *value = v.m_uDword;
  return ERROR_CODE_SUCCESS;
}

uint32_t Registry::QueryString(RegistryHive hive, const std::string& key, const std::string& name,
                               std::string* value) {
  RegistryValue v;
  if (uint32_t rc = QueryValue(hive, key, name, &v)) return rc;
  if (v.m_uType != REG_TYPE_SZ) return ERROR_CODE_INVALID_DATA;
  // Moving the text out is harmless because v is a local copy.
  if (value) *value = std::move(v.m_sText);
  return ERROR_CODE_SUCCESS;
}

}  // namespace kv
