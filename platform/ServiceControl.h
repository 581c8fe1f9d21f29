#pragma once
// The service state query of a client (OpenSCManagerA, OpenServiceA, QueryServiceStatus), and
// installation with the service control manager (CreateServiceA, ChangeServiceConfigA,
// DeleteServiceA). Posix backend: the service's registration under HKLM
// SYSTEM\CurrentControlSet\Services and the status record the service writes
// (platform/ServiceStatusReporter.h); there the service registers itself
// (service/ServiceInstaller.h) and installation here is refused. Windows backend: the
// manager (platform/win32/ScmServiceControl.h).
#include <cstdint>
#include <string>

namespace kv {

// Where the service control manager keeps each service's registration (machine hive).
inline constexpr const char* SERVICES_KEY = "SYSTEM\\CurrentControlSet\\Services";

// What the manager is told when it installs a service.
struct ServiceDefinition {
  std::string m_sName;        // also the name it displays until told otherwise
  std::string m_sImagePath;   // the program's full path; the manager runs it quoted
  std::string m_sDependency;  // a service started before it, or empty
};

// Where an installation or removal stopped.
enum class ServiceSetupStep { DONE, OPEN_MANAGER, CREATE_SERVICE, OPEN_SERVICE, CHANGE_CONFIG, DELETE_SERVICE };

class ServiceControl {
 public:
  virtual ~ServiceControl() = default;
  // Each 0 or a system error code.
  virtual uint32_t OpenManager() = 0;
  virtual uint32_t OpenService(const std::string& name) = 0;
  // *state is one of the SERVICE_STATE_* values of platform/ServiceStatusReporter.h.
  virtual uint32_t QueryStatus(const std::string& name, uint32_t* state) = 0;

  // Installs the service to start automatically in a process of its own, or gives an
  // installed one this definition again.
  virtual ServiceSetupStep Install(const ServiceDefinition&) { return ServiceSetupStep::OPEN_MANAGER; }
  // Asks a running service to stop and deletes it; DONE also when it is not installed.
  virtual ServiceSetupStep Remove(const std::string&) { return ServiceSetupStep::OPEN_MANAGER; }
};

}  // namespace kv
