#pragma once
// ServiceControl on Windows: the service control manager itself.
#include "platform/ServiceControl.h"

namespace kv {

class CScmServiceControl final : public ServiceControl {
 public:
  uint32_t OpenManager() override;
  uint32_t OpenService(const std::string& name) override;
  uint32_t QueryStatus(const std::string& name, uint32_t* state) override;
  ServiceSetupStep Install(const ServiceDefinition& service) override;
  ServiceSetupStep Remove(const std::string& name) override;
};

}  // namespace kv
