/*
 * Talks to the service control manager directly. Each method opens its own manager and service
 * handles, wrapped in CScHandle so every return path closes them, and reports a system error code
 * or the ServiceSetupStep that failed. Install creates the service, or rewrites the same
 * configuration when it exists already. Remove first checks with minimal rights whether the
 * service is there, before asking for full access. QueryStatus hands off to
 * CServiceStatusReporter::Query.
 */
#include "platform/win32/ScmServiceControl.h"

#include <windows.h>
// winsvc.h's macro would rename our interface's method; the API is called by its A name.
#undef OpenService

#include "common/SystemError.h"
#include "platform/Paths.h"
#include "platform/ServiceStatusReporter.h"

namespace kv {

namespace {

// Owns one SC_HANDLE; it cannot be copied, so each handle is closed exactly once.
class CScHandle {
 public:
  explicit CScHandle(SC_HANDLE h) : m_h(h) {}
  ~CScHandle() {
    if (m_h) CloseServiceHandle(m_h);
  }
  CScHandle(const CScHandle&) = delete;
  CScHandle& operator=(const CScHandle&) = delete;
  SC_HANDLE Get() const { return m_h; }
  explicit operator bool() const { return m_h != nullptr; }

 private:
  SC_HANDLE m_h;
};

// The dependency list: names each ended by a NUL, the list by a second one.
std::string DependencyList(const std::string& dependency) {
  // Example: "X" becomes "X\0\0"; an empty name gives two NULs, the empty list, meaning no
  // dependency.
  return dependency.empty() ? std::string(2, '\0') : dependency + '\0' + '\0';
}

// The command line the manager starts: the path quoted, since it may hold blanks.
std::string QuotedPath(const std::string& path) { return "\"" + path + "\""; }

ServiceSetupStep CreateOrReconfigure(SC_HANDLE manager, const ServiceDefinition& service) {
  const std::string path = QuotedPath(service.m_sImagePath);
  const std::string dependencies = DependencyList(service.m_sDependency);
  const char* name = service.m_sName.c_str();
  // The display name equals the service name; the null account makes it run as LocalSystem.
  CScHandle created(CreateServiceA(manager, name, name, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                   SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, path.c_str(), nullptr, nullptr,
                                   dependencies.c_str(), nullptr, nullptr));
  if (created) return ServiceSetupStep::DONE;
  // Any failure other than an existing service is reported as the create step.
  if (GetLastError() != ERROR_SERVICE_EXISTS) return ServiceSetupStep::CREATE_SERVICE;
  // Installed already: the same configuration again.
  CScHandle existing(OpenServiceA(manager, name, SERVICE_ALL_ACCESS));
  if (!existing) return ServiceSetupStep::OPEN_SERVICE;
  // The final argument resets the display name to the service name as well.
  if (!ChangeServiceConfigA(existing.Get(), SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                            path.c_str(), nullptr, nullptr, dependencies.c_str(), nullptr, nullptr, name))
    return ServiceSetupStep::CHANGE_CONFIG;
  return ServiceSetupStep::DONE;
}

}  // namespace

// Only checks that the manager can be reached with connect rights; the handle closes on return.
uint32_t CScmServiceControl::OpenManager() {
  CScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
  return manager ? ERROR_CODE_SUCCESS : GetLastError();
}

uint32_t CScmServiceControl::OpenService(const std::string& name) {
  CScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) return GetLastError();
  // Query-status rights are enough to show that the service exists and that this caller can see
  // it.
  CScHandle service(OpenServiceA(manager.Get(), name.c_str(), SERVICE_QUERY_STATUS));
  return service ? ERROR_CODE_SUCCESS : GetLastError();
}

uint32_t CScmServiceControl::QueryStatus(const std::string& name, uint32_t* state) {
  return CServiceStatusReporter::Query(CPaths::FromEnvironment(), name, state);
}

ServiceSetupStep CScmServiceControl::Install(const ServiceDefinition& service) {
  CScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager) return ServiceSetupStep::OPEN_MANAGER;
  return CreateOrReconfigure(manager.Get(), service);
}

// Probing with connect and query-config rights first lets removal of an absent service succeed,
// even for a caller who could not get full access.
ServiceSetupStep CScmServiceControl::Remove(const std::string& name) {
  {
    // Not installed: nothing to do.
    CScHandle probe(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!probe) return ServiceSetupStep::DONE;
    CScHandle service(OpenServiceA(probe.Get(), name.c_str(), SERVICE_QUERY_CONFIG));
    if (!service) return ServiceSetupStep::DONE;
  }
  CScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager) return ServiceSetupStep::OPEN_MANAGER;
  CScHandle service(OpenServiceA(manager.Get(), name.c_str(), SERVICE_STOP | DELETE));
  if (!service) return ServiceSetupStep::OPEN_SERVICE;
  SERVICE_STATUS status{};
  ControlService(service.Get(), SERVICE_CONTROL_STOP, &status);  // a stopped service refuses; fine
  // DeleteService marks the service for deletion; the manager removes it once it has stopped and
  // its handles are closed.
  if (!DeleteService(service.Get())) return ServiceSetupStep::DELETE_SERVICE;
  return ServiceSetupStep::DONE;
}

}  // namespace kv
