#pragma once
// The sensor's calibration tables as they were before a flash write, in the file that lets
// a person put them back. Every byte of a file read back is checked before use.
//
//   offset  size  field
//   0       8     magic "KVOPTBAK"
//   8       2     format version (1)
//   10      4     model code of the sensor the tables came from
//   14      2     packed block length (kSensorCalBlockBytes)
//   16      2     sensor name length n (serial number or device path, UTF-8, <= 260)
//   18      n     sensor name
//   18+n    L     packed calibration block (SensorCalBlock)
//   18+n+L  4     CRC-32 (IEEE) of every byte before it
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "optrim/calibration/SensorCalBlock.h"

namespace kv {

inline constexpr uint16_t kTableBackupVersion = 1;
inline constexpr size_t kTableBackupMaxName = 260;

struct TableBackup {
  uint32_t modelCode = 0;
  std::string sensorName;
  SensorCalBlock block{};
};

enum class BackupCheck {
  OK,
  TRUNCATED,      // shorter (or longer) than its own lengths say
  BAD_MAGIC,
  BAD_VERSION,
  BAD_SIZE,       // a length field or a table size out of range
  BAD_CHECKSUM,
  WRONG_MODEL,    // from another sensor model than the one it is to go into
  UNREADABLE,     // the file could not be opened
};
const char* BackupCheckName(BackupCheck check);

uint32_t Crc32(std::span<const uint8_t> bytes);

// False only when the name is too long to be stored.
bool EncodeTableBackup(const TableBackup& backup, std::vector<uint8_t>* out);
// *backup is written only when the result is OK.
BackupCheck DecodeTableBackup(std::span<const uint8_t> in, TableBackup* backup);
// The table sizes lie within the room the sensor has for them.
bool CalBlockSizesValid(const SensorCalBlock& block);
// The same tables as the sensor holds them: the angle part, the sizes and every node the
// sizes name (the room beyond them is never sent nor read).
bool CalBlockTablesEqual(const SensorCalBlock& a, const SensorCalBlock& b);

}  // namespace kv
