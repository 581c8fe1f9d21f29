/*
 * Writes and removes the HKCR AppID entries that link the service's executable to the service
 * name.
 */
#include "service/ServiceInstallerAppId.h"

#include "common/SystemError.h"
#include "service/ServiceNames.h"

namespace kv {

uint32_t RegisterServiceAppId(Registry& r, const std::string& serviceName) {
  const auto hive = RegistryHive::CLASSES_ROOT;
  // The AppID key's default value names the service. Only this write and the next one decide the
  // return value.
  uint32_t rc = r.SetString(hive, SERVICE_APPID_KEY, "", serviceName);
  if (rc == ERROR_CODE_SUCCESS) rc = r.SetString(hive, SERVICE_EXE_APPID_KEY, "AppID", SERVICE_APPID);
  if (rc != ERROR_CODE_SUCCESS) return rc;
  // LocalService and ServiceParameters are deleted and then written again. The results of these
  // four calls are ignored.
  r.DeleteValue(hive, SERVICE_APPID_KEY, "LocalService");
  r.DeleteValue(hive, SERVICE_APPID_KEY, "ServiceParameters");
  r.SetString(hive, SERVICE_APPID_KEY, "LocalService", serviceName);
  r.SetString(hive, SERVICE_APPID_KEY, "ServiceParameters", SERVICE_PARAMETERS);
  return ERROR_CODE_SUCCESS;
}

void UnregisterServiceAppId(Registry& r) {
  r.DeleteKey(RegistryHive::CLASSES_ROOT, SERVICE_APPID_KEY);
  r.DeleteKey(RegistryHive::CLASSES_ROOT, SERVICE_EXE_APPID_KEY);
}

}  // namespace kv
