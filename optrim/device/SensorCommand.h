#pragma once
// One 8-byte command record of the optical sensor: [0] code, [1] AddressByte (see
// common/SensorCommands.h), [2..7] payload, little-endian.
#include <array>
#include <cstdint>

#include "common/SensorCommands.h"

namespace kv {

using SensorCommand = std::array<uint8_t, 8>;

}  // namespace kv
