#pragma once
// ServiceWatch over the status every service of ours reports (QueryServiceStatusEx where
// a service control manager keeps it, the status record elsewhere).
#include "platform/Paths.h"
#include "platform/ServiceWatch.h"

namespace kv {

class CServiceStatusWatch final : public ServiceWatch {
 public:
  explicit CServiceStatusWatch(const CPaths& paths) : m_paths(paths) {}
  uint32_t Query(const std::string& name, ServiceSnapshot* snapshot) override;

 private:
  CPaths m_paths;
};

}  // namespace kv
