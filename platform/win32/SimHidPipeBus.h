#pragma once
// HidBus over the simulated HID bus on Windows (SimHidAnnouncements.h). Like a
// device-information set, index 0 takes a snapshot of the announcements and the later
// indexes walk it.
#include <mutex>
#include <vector>

#include "platform/HidBus.h"
#include "platform/posix/SimHidDescriptor.h"

namespace kv {

class CSimHidPipeBus final : public HidBus {
 public:
  // featureTimeoutMs bounds a feature transfer, and the greeting, that never come.
  explicit CSimHidPipeBus(const CPaths& paths, int featureTimeoutMs = 2000);

  uint32_t EnumerateInterface(uint32_t index, std::string* path) override;
  uint32_t Open(const std::string& path, bool overlapped, std::unique_ptr<HidDevice>* device) override;

 private:
  uint32_t Connect(const SimHidDescriptor& d, std::unique_ptr<HidDevice>* device);

  CPaths m_paths;
  int m_iFeatureTimeoutMs;
  std::mutex m_mutex;  // guards the snapshot
  std::vector<SimHidDescriptor> m_snapshot;
  bool m_bHaveSnapshot = false;
};

}  // namespace kv
