#include "platform/ServiceStatusWatch.h"

#include "common/SystemError.h"
#include "platform/ServiceStatusReporter.h"

namespace kv {

uint32_t CServiceStatusWatch::Query(const std::string& name, ServiceSnapshot* snapshot) {
  uint32_t state = 0, pid = 0;
  const uint32_t rc = CServiceStatusReporter::Query(m_paths, name, &state, &pid);
  if (rc != ERROR_CODE_SUCCESS) return rc;
  snapshot->m_uState = state;
  // A stopped service has no instance, whatever process wrote its last record.
  snapshot->m_uProcessId = state == SERVICE_STATE_STOPPED ? 0 : pid;
  return ERROR_CODE_SUCCESS;
}

}  // namespace kv
