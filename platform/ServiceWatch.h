#pragma once
// Which instance of a service runs, for a client that waits for the service to come
// back after it went away (a restart by the service manager, an upgrade, a crash and its
// restart). The instance tells a restarted service from the one that was there before.
#include <cstdint>
#include <string>

namespace kv {

struct ServiceSnapshot {
  uint32_t m_uState = 0;      // a SERVICE_STATE_* value (platform/ServiceStatusReporter.h)
  uint32_t m_uProcessId = 0;  // the instance; 0 when the manager does not tell
};

class ServiceWatch {
 public:
  virtual ~ServiceWatch() = default;
  // 0 with *snapshot, or a system error code (the service is unknown or cannot be asked).
  virtual uint32_t Query(const std::string& name, ServiceSnapshot* snapshot) = 0;
};

}  // namespace kv
