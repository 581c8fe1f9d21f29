/*
 * Writes a calibration block, with a model code and a sensor name, into a backup image and checks
 * such an image back. The image holds the 8-byte magic, the version as u16 at 8, the model as u32
 * at 10, the block length as u16 at 14 and the name length as u16 at 16, then the name, the packed
 * block and a CRC-32 of everything before it. DecodeTableBackup checks the magic, version,
 * lengths, exact size and checksum in that order, then unpacks the block and bounds its table
 * sizes, writing backup only on OK.
 */
#include "optrim/device/TableBackup.h"

#include <array>
#include <cstring>

#include "common/LittleEndian.h"

namespace kv {

namespace {

constexpr char MAGIC[8] = {'K', 'V', 'O', 'P', 'T', 'B', 'A', 'K'};
constexpr size_t HEADER_BYTES = 18;
constexpr size_t CRC_BYTES = 4;

// Builds the lookup table of the reflected CRC-32 with polynomial 0xEDB88320. Crc32 adds the usual
// 0xFFFFFFFF start value and final inversion.
std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

}  // namespace

const char* BackupCheckName(BackupCheck check) {
  switch (check) {
    case BackupCheck::OK: return "ok";
    case BackupCheck::TRUNCATED: return "truncated";
    case BackupCheck::BAD_MAGIC: return "not a table backup";
    case BackupCheck::BAD_VERSION: return "unknown version";
    case BackupCheck::BAD_SIZE: return "size out of range";
    case BackupCheck::BAD_CHECKSUM: return "checksum mismatch";
    case BackupCheck::WRONG_MODEL: return "another sensor model";
    case BackupCheck::UNREADABLE: return "unreadable";
  }
  return "?";
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
  // A function-local static, so the table is built once, on the first call.
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (uint8_t b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// The sizes are cell counts, and the node loops run to the count inclusive, so this bound keeps At
// within the node arrays.
bool CalBlockSizesValid(const SensorCalBlock& b) {
  return b.precise.nx1 <= kMaxPreciseCells && b.precise.ny1 <= kMaxPreciseCells &&
         b.basic.nx2 <= kMaxBasicCells && b.basic.ny2 <= kMaxBasicCells;
}

// Only nodes inside the used grid are compared, so values beyond it do not matter. Only a's sizes
// are validated, since b's are already known to be equal, and invalid sizes give false even for
// identical blocks.
bool CalBlockTablesEqual(const SensorCalBlock& a, const SensorCalBlock& b) {
  if (!(a.angle == b.angle) || a.precise.nx1 != b.precise.nx1 || a.precise.ny1 != b.precise.ny1 ||
      a.basic.nx2 != b.basic.nx2 || a.basic.ny2 != b.basic.ny2 || !(a.basic.devMin == b.basic.devMin) ||
      !(a.basic.devMax == b.basic.devMax) || !CalBlockSizesValid(a))
    return false;
  for (int row = 0; row <= a.precise.ny1; ++row)
    for (int col = 0; col <= a.precise.nx1; ++col)
      if (!(a.precise.At(row, col) == b.precise.At(row, col))) return false;
  for (int row = 0; row <= a.basic.ny2; ++row)
    for (int col = 0; col <= a.basic.nx2; ++col)
      if (!(a.basic.At(row, col) == b.basic.At(row, col))) return false;
  return true;
}

bool EncodeTableBackup(const TableBackup& backup, std::vector<uint8_t>* out) {
  const size_t n = backup.sensorName.size();
  // The name limit keeps the length within its u16 field and within what DecodeTableBackup
  // accepts.
  if (n > kTableBackupMaxName) return false;
  std::vector<uint8_t> bytes(HEADER_BYTES + n + kSensorCalBlockBytes + CRC_BYTES);
  std::memcpy(bytes.data(), MAGIC, sizeof MAGIC);
  WriteU16(&bytes[8], kTableBackupVersion);
  WriteU32(&bytes[10], backup.modelCode);
  WriteU16(&bytes[14], static_cast<uint16_t>(kSensorCalBlockBytes));
  WriteU16(&bytes[16], static_cast<uint16_t>(n));
  std::memcpy(bytes.data() + HEADER_BYTES, backup.sensorName.data(), n);
  PackSensorCalBlock(backup.block, std::span<uint8_t, kSensorCalBlockBytes>(
                                       bytes.data() + HEADER_BYTES + n, kSensorCalBlockBytes));
  // The checksum covers the header, the name and the block.
  const size_t body = bytes.size() - CRC_BYTES;
  WriteU32(&bytes[body], Crc32(std::span<const uint8_t>(bytes.data(), body)));
  *out = std::move(bytes);
  return true;
}

BackupCheck DecodeTableBackup(std::span<const uint8_t> in, TableBackup* backup) {
  // With at least 8 bytes and a wrong magic the result is BAD_MAGIC. A shorter input, or the right
  // magic with a partial header, is TRUNCATED.
  if (in.size() < HEADER_BYTES) return in.size() >= 8 && std::memcmp(in.data(), MAGIC, 8) != 0
                                           ? BackupCheck::BAD_MAGIC
                                           : BackupCheck::TRUNCATED;
  if (std::memcmp(in.data(), MAGIC, sizeof MAGIC) != 0) return BackupCheck::BAD_MAGIC;
  if (ReadU16(&in[8]) != kTableBackupVersion) return BackupCheck::BAD_VERSION;
  const size_t blockBytes = ReadU16(&in[14]);
  const size_t n = ReadU16(&in[16]);
  // The block length must match exactly, and the name length must not exceed kTableBackupMaxName.
  if (blockBytes != kSensorCalBlockBytes || n > kTableBackupMaxName) return BackupCheck::BAD_SIZE;
  // Both lengths are bounded above, so the sum cannot wrap.
  const size_t total = HEADER_BYTES + n + blockBytes + CRC_BYTES;
  // With a 6-byte name the total is 18 + 6 + the block length + 4 bytes. Trailing extra bytes are
  // also reported as TRUNCATED.
  if (in.size() != total) return BackupCheck::TRUNCATED;
  const size_t body = total - CRC_BYTES;
  // The checksum is verified before any field of the body is used.
  if (Crc32(in.first(body)) != ReadU32(&in[body])) return BackupCheck::BAD_CHECKSUM;
  TableBackup b;
  b.modelCode = ReadU32(&in[10]);
  b.sensorName.assign(reinterpret_cast<const char*>(in.data() + HEADER_BYTES), n);
  // Both a block that fails to unpack and table sizes beyond the limits are reported as BAD_SIZE.
  if (!UnpackSensorCalBlock(in.subspan(HEADER_BYTES + n, blockBytes), &b.block) ||
      !CalBlockSizesValid(b.block))
    return BackupCheck::BAD_SIZE;
  *backup = std::move(b);
  return BackupCheck::OK;
}

}  // namespace kv
