/*
 * Reports this process's service state to the service control manager and passes the manager's
 * control requests to a callback. Register stores the callback in the heap-held Channel and
 * registers ControlHandler with a pointer to it. Report then sends states under the mutex, through
 * the handle that Register saved. Query works from outside the service, through the manager alone;
 * the CPaths arguments are unused here.
 */
#include "platform/ServiceStatusReporter.h"

#include <windows.h>

#include <mutex>

#include "common/SystemError.h"

namespace kv {

namespace {

constexpr DWORD OWN_PROCESS = SERVICE_WIN32_OWN_PROCESS;
constexpr DWORD ACCEPTS = SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN;
// Example: Report(SERVICE_STATE_START_PENDING) gives the manager a 3000 ms hint for the next
// update.
constexpr DWORD PENDING_WAIT_HINT_MS = 3000;

// Every control code is forwarded, including those not in ACCEPTS, and NO_ERROR is returned
// whatever the callback does. An empty callback ignores the control.
DWORD WINAPI ControlHandler(DWORD control, DWORD, LPVOID, LPVOID context) {
  auto* onControl = static_cast<std::function<void(uint32_t)>*>(context);
  if (*onControl) (*onControl)(control);
  return NO_ERROR;
}

}  // namespace

// Held by pointer, so the address of m_onControl given to the manager as context stays fixed while
// the reporter lives.
struct CServiceStatusReporter::Channel {
  std::mutex m_mutex;
  std::function<void(uint32_t)> m_onControl;  // the manager calls it on a thread of its own
  SERVICE_STATUS_HANDLE m_hStatus = nullptr;
};

CServiceStatusReporter::CServiceStatusReporter(const CPaths& paths, std::string serviceName)
    : m_paths(paths), m_sName(std::move(serviceName)), m_pChannel(std::make_unique<Channel>()) {}

CServiceStatusReporter::~CServiceStatusReporter() = default;

// The manager keeps the status; there is no file.
std::string CServiceStatusReporter::StatusPath(const CPaths&, const std::string&) { return {}; }

// Whether the manager started us shows only at the dispatcher, which fails otherwise.
bool CServiceStatusReporter::StartedByServiceManager() { return true; }

uint32_t CServiceStatusReporter::Register(std::function<void(uint32_t)> onControl) {
  // Set before registering, because the manager may call ControlHandler as soon as registration
  // succeeds.
  m_pChannel->m_onControl = std::move(onControl);
  SERVICE_STATUS_HANDLE handle =
      RegisterServiceCtrlHandlerExA(m_sName.c_str(), ControlHandler, &m_pChannel->m_onControl);
  if (!handle) return GetLastError();
  // The lock orders publication of the handle against Report calls made from other threads.
  std::lock_guard<std::mutex> lock(m_pChannel->m_mutex);
  m_pChannel->m_hStatus = handle;
  return ERROR_CODE_SUCCESS;
}

uint32_t CServiceStatusReporter::Report(uint32_t state) {
  std::lock_guard<std::mutex> lock(m_pChannel->m_mutex);
  // Report before a successful Register fails with ERROR_CODE_INVALID_HANDLE.
  if (!m_pChannel->m_hStatus) return ERROR_CODE_INVALID_HANDLE;
  SERVICE_STATUS status{};
  status.dwServiceType = OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = ACCEPTS;
  const bool pending = state == SERVICE_STATE_START_PENDING || state == SERVICE_STATE_STOP_PENDING;
  // A pending state without a hint reads as hung to the manager.
  status.dwWaitHint = pending ? PENDING_WAIT_HINT_MS : 0;
  if (!SetServiceStatus(m_pChannel->m_hStatus, &status)) return GetLastError();
  return ERROR_CODE_SUCCESS;
}

uint32_t CServiceStatusReporter::Query(const CPaths&, const std::string& serviceName, uint32_t* state,
                                       uint32_t* pid) {
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!manager) return GetLastError();
  SC_HANDLE service = OpenServiceA(manager, serviceName.c_str(), SERVICE_QUERY_STATUS);
  uint32_t rc = ERROR_CODE_SUCCESS;
  if (!service) {
    DWORD error = GetLastError();
    // A missing service maps to ERROR_CODE_FILE_NOT_FOUND, so callers can tell an uninstalled
    // service from other failures.
    rc = error == ERROR_SERVICE_DOES_NOT_EXIST ? ERROR_CODE_FILE_NOT_FOUND : error;
  } else {
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof status,
                             &needed)) {
      *state = status.dwCurrentState;
      // pid is optional; state is written only on success.
      if (pid) *pid = status.dwProcessId;
    } else {
      rc = GetLastError();
    }
    CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
  return rc;
}

}  // namespace kv
