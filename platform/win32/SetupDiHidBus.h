#pragma once
// HidBus over the system's HID class: SetupDiGetClassDevsA of the present HID interfaces,
// SetupDiEnumDeviceInterfaces and the interface detail for each device path, CreateFileA
// (read/write, shared read/write, existing, overlapped when asked) for each open. As with a
// device-information set, index 0 takes a fresh set and the later indexes walk it.
#include <windows.h>

#include <mutex>

#include "platform/HidBus.h"

namespace kv {

class CSetupDiHidBus final : public HidBus {
 public:
  CSetupDiHidBus() = default;
  ~CSetupDiHidBus() override;
  CSetupDiHidBus(const CSetupDiHidBus&) = delete;
  CSetupDiHidBus& operator=(const CSetupDiHidBus&) = delete;

  uint32_t EnumerateInterface(uint32_t index, std::string* path) override;
  uint32_t Open(const std::string& path, bool overlapped, std::unique_ptr<HidDevice>* device) override;

 private:
  void FreeSet();

  std::mutex m_mutex;
  void* m_pSet = nullptr;  // HDEVINFO; INVALID_HANDLE_VALUE never kept
};

}  // namespace kv
