#pragma once
// The computer name (GetComputerNameA) and its IPv4 addresses (gethostbyname, Windows
// Sockets 1.1, started and stopped around each look-up). Resolve may wait on a name
// server: call it off the user-interface thread.
#include "platform/HostNames.h"

namespace kv {

class CWin32HostNames final : public HostNames {
 public:
  std::string ComputerName() override;
  bool Resolve(const std::string& name, std::vector<Ipv4Address>* addresses) override;
};

}  // namespace kv
