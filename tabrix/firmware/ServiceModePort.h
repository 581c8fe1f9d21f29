#pragma once
// What the service-mode dialogs ask of the panel firmware: the checksum with its verdict and
// the firmware version, and the self-test records. The firmware link answers through
// CFirmwareServicePort; tests hand in their own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

using CheckRecord = std::array<uint8_t, 10>;

class ServiceModePort {
 public:
  virtual ~ServiceModePort() = default;
  virtual bool GetCheckSum(uint32_t* checksum, uint32_t* flag, uint32_t* version) = 0;
  // *unread: records the panel sent past what the list holds (0 normally).
  virtual bool GetCheckData(std::vector<CheckRecord>* records, size_t* unread) = 0;
};

}  // namespace kv
