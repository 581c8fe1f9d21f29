#pragma once
// The AppID entries under HKCR that name the service; both installers (service/
// ServiceInstaller.h for systemd, service/ServiceInstallerScm.h for a service control
// manager) write and remove them alike.
#include <cstdint>
#include <string>

#include "platform/Registry.h"

namespace kv {

// 0, or the error of the first write.
uint32_t RegisterServiceAppId(Registry& registry, const std::string& serviceName);
// The AppID key itself stays (other servers keep their entries under it).
void UnregisterServiceAppId(Registry& registry);

}  // namespace kv
