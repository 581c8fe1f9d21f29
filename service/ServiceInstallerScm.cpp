/*
 * Installs and removes the service through a service control manager, then writes its display name
 * and description under the services registry key. The manager's calls return a ServiceSetupStep,
 * and Report turns any step other than DONE into a localized message on the error stream.
 * RegisterServer writes the AppID entries before it installs. UnregisterServer removes those
 * entries, then uninstalls and returns 0.
 */
#include "service/ServiceInstallerScm.h"

#include "common/SystemError.h"
#include "service/ServiceInstallerAppId.h"
#include "service/ServiceNames.h"

namespace kv {

CServiceInstallerScm::CServiceInstallerScm(ServiceControl& manager, Registry& registry, const CStringTable& strings,
                                           EventLog& log, std::ostream& errors, std::string imagePath)
    : m_manager(manager),
      m_registry(registry),
      m_strings(strings),
      m_log(log),
      m_errors(errors),
      m_sImagePath(std::move(imagePath)) {
  // The service name is read from the string table once. It then serves the manager, the registry
  // key path and every message.
  m_sName = m_strings.Get(IDS_SERVICE_NAME);
}

bool CServiceInstallerScm::Report(ServiceSetupStep step) {
  uint32_t id = 0;
  switch (step) {
    case ServiceSetupStep::DONE:
      return true;
    case ServiceSetupStep::OPEN_MANAGER:
      id = IDS_CANNOT_OPEN_SCM;
      break;
    case ServiceSetupStep::CREATE_SERVICE:
      id = IDS_CANNOT_CREATE_SERVICE;
      break;
    case ServiceSetupStep::OPEN_SERVICE:
      id = IDS_CANNOT_OPEN_SERVICE;
      break;
    case ServiceSetupStep::CHANGE_CONFIG:
      id = IDS_CANNOT_CHANGE_CONFIG;
      break;
    case ServiceSetupStep::DELETE_SERVICE:
      id = IDS_CANNOT_DELETE_SERVICE;
      break;
  }
  // Only failed steps reach this line. Each prints as the name, a colon and the text, and
  // std::endl flushes the stream.
  m_errors << m_sName << ": " << m_strings.Get(id) << std::endl;
  return false;
}

bool CServiceInstallerScm::Install() {
  if (!Report(m_manager.Install({m_sName, m_sImagePath, SERVICE_DEPENDENCY}))) return false;
  const std::string key = std::string(SERVICES_KEY) + "\\" + m_sName;
  // This open comes after the manager has installed the service. A failure is logged as
  // information, not written to the error stream.
  if (m_registry.OpenKey(RegistryHive::LOCAL_MACHINE, key) != ERROR_CODE_SUCCESS) {
    m_log.Information(m_strings.Get(IDS_SERVICE_KEY_OPEN_FAILURE));
    return false;
  }
  // Description is written only when DisplayName succeeded, because && stops at the first failure.
  return m_registry.SetString(RegistryHive::LOCAL_MACHINE, key, "DisplayName", m_strings.Get(IDS_DISPLAY_NAME)) ==
             ERROR_CODE_SUCCESS &&
         m_registry.SetString(RegistryHive::LOCAL_MACHINE, key, "Description", m_strings.Get(IDS_DESCRIPTION)) ==
             ERROR_CODE_SUCCESS;
}

bool CServiceInstallerScm::Uninstall() { return Report(m_manager.Remove(m_sName)); }

int CServiceInstallerScm::RegisterServer() {
  if (uint32_t rc = RegisterServiceAppId(m_registry, m_sName)) return static_cast<int>(rc);
  // A failed installation is not a success, whatever the rest of the registration says.
  return Install() ? 0 : 1;
}

int CServiceInstallerScm::UnregisterServer() {
  UnregisterServiceAppId(m_registry);
  // Uninstall's result is ignored, so unregistering returns 0 even when removal failed.
  Uninstall();
  return 0;
}

}  // namespace kv
