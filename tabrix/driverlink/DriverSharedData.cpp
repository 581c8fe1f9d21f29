/*
 * Maps the fixed-size driver table and reads and writes its fields by offset. A shared_mutex
 * guards the mapping. Create, Open and Close take it exclusively because they change what Data
 * points at. Every field accessor takes it shared and checks IsMapped, so accessors on several
 * threads run together but never during a remap. Word fields use atomic release stores and acquire
 * loads, while doubles and texts are plain copies. SetCalibration and the preset calls lock once
 * per field, not once for the whole block.
 */
#include "tabrix/driverlink/DriverSharedData.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "common/LittleEndian.h"
#include "common/SystemError.h"

namespace kv {

uint32_t DriverSharedData::Create(const CPaths& paths) {
  // Exclusive, because the mapping itself changes while field accessors may be running.
  std::unique_lock lock(m_mapping);
  uint32_t code = m_memory.Create(paths, NAME, SIZE);
  if (code != ERROR_CODE_SUCCESS && code != ERROR_CODE_ALREADY_EXISTS) m_memory.Close();
  else if (m_memory.Size() < SIZE) {
    m_memory.Close();
    return ERROR_CODE_INVALID_DATA;
  }
  return code;
}

uint32_t DriverSharedData::Open(const CPaths& paths) {
  std::unique_lock lock(m_mapping);
  uint32_t code = m_memory.Open(paths, NAME, SIZE);
  // Any error, including no table at all, leaves the table unmapped.
  if (code != ERROR_CODE_SUCCESS) m_memory.Close();
  else if (m_memory.Size() < SIZE) {
    m_memory.Close();
    return ERROR_CODE_INVALID_DATA;
  }
  return code;
}

void DriverSharedData::Close() {
  std::unique_lock lock(m_mapping);
  m_memory.Close();
}

bool DriverSharedData::IsMapped() const {
  std::shared_lock lock(m_mapping);
  return m_memory.IsMapped();
}

bool DriverSharedData::IsCreator() const {
  std::shared_lock lock(m_mapping);
  return m_memory.IsMapped() && m_memory.Created();
}

void DriverSharedData::Clear() {
  // Shared is enough here: only the contents change, not the mapping.
  std::shared_lock lock(m_mapping);
  if (m_memory.IsMapped()) std::memset(m_memory.Data(), 0, SIZE);
}

// Word fields are read and written whole: the release words and the port flag pass between
// the firmware worker, the user-interface thread and other processes while all of them run.
// Every word sits at a multiple of four in the mapping; both targets are little-endian.
static_assert(std::endian::native == std::endian::little);

void DriverSharedData::PutU32(size_t offset, uint32_t value) {
  std::shared_lock lock(m_mapping);
  if (m_memory.IsMapped())
    __atomic_store_n(reinterpret_cast<uint32_t*>(m_memory.Data() + offset), value, __ATOMIC_RELEASE);
}

uint32_t DriverSharedData::GetU32(size_t offset) const {
  std::shared_lock lock(m_mapping);
  if (!m_memory.IsMapped()) return 0;
  // Returns 0 when unmapped, which looks the same as a stored zero.
  return __atomic_load_n(reinterpret_cast<const uint32_t*>(m_memory.Data() + offset),
                         __ATOMIC_ACQUIRE);
}

void DriverSharedData::PutF64(size_t offset, double value) {
  std::shared_lock lock(m_mapping);
  // Written byte by byte through WriteF64, not as one atomic store.
  if (m_memory.IsMapped()) WriteF64(m_memory.Data() + offset, value);
}

double DriverSharedData::GetF64(size_t offset) const {
  std::shared_lock lock(m_mapping);
  return m_memory.IsMapped() ? ReadF64(m_memory.Data() + offset) : 0.0;
}

void DriverSharedData::PutText(size_t offset, std::string_view text) {
  std::shared_lock lock(m_mapping);
  if (!m_memory.IsMapped()) return;
  uint8_t* field = m_memory.Data() + offset;
  size_t n = text.size() < TEXT_FIELD_SIZE - 1 ? text.size() : TEXT_FIELD_SIZE - 1;
  // The whole field is zeroed first so that a shorter text leaves no tail of the old one.
  std::memset(field, 0, TEXT_FIELD_SIZE);
  if (n != 0) std::memcpy(field, text.data(), n);
}

std::string DriverSharedData::GetText(size_t offset) const {
  std::shared_lock lock(m_mapping);
  if (!m_memory.IsMapped()) return {};
  // Another process may have filled all 12 bytes; never read past the field.
  const char* field = reinterpret_cast<const char*>(m_memory.Data() + offset);
  return std::string(field, strnlen(field, TEXT_FIELD_SIZE));
}

void DriverSharedData::SetCalibration(double ratioX, double ratioY, double offsetX,
                                      double offsetY) {
  // The valid word is written first, then the four values, each as its own access.
  PutU32(OFF_CALIBRATION_VALID, 1);
  PutF64(OFF_RATIO_X, ratioX);
  PutF64(OFF_RATIO_Y, ratioY);
  PutF64(OFF_OFFSET_X, offsetX);
  PutF64(OFF_OFFSET_Y, offsetY);
}

CalibrationBlock DriverSharedData::Calibration() const {
  CalibrationBlock block;
  block.m_uValid = GetU32(OFF_CALIBRATION_VALID);
  block.m_dRatioX = GetF64(OFF_RATIO_X);
  block.m_dRatioY = GetF64(OFF_RATIO_Y);
  block.m_dOffsetX = GetF64(OFF_OFFSET_X);
  block.m_dOffsetY = GetF64(OFF_OFFSET_Y);
  return block;
}

size_t DriverSharedData::PresetOffset(int preset) {
  // The blocks are laid out from the last preset to the first.
  return OFF_PRESET_2 + static_cast<size_t>(2 - preset) * CalibrationBlock::SIZE;
}

void DriverSharedData::SetPresetBlock(int preset, const CalibrationBlock& block) {
  // PresetOffset does not check its argument, so the range is checked here.
  if (preset < 0 || preset > 2) return;
  size_t base = PresetOffset(preset);
  // Block layout: valid word at +0, a zero word at +4, then four doubles from +8 to +39.
  PutU32(base, block.m_uValid);
  PutU32(base + 4, 0);
  PutF64(base + 8, block.m_dRatioX);
  PutF64(base + 16, block.m_dRatioY);
  PutF64(base + 24, block.m_dOffsetX);
  PutF64(base + 32, block.m_dOffsetY);
}

CalibrationBlock DriverSharedData::PresetBlock(int preset) const {
  CalibrationBlock block;
  // An unmapped table or a bad preset gives an all-zero block.
  if (preset < 0 || preset > 2 || !IsMapped()) return CalibrationBlock{0, 0, 0, 0, 0};
  size_t base = PresetOffset(preset);
  block.m_uValid = GetU32(base);
  block.m_dRatioX = GetF64(base + 8);
  block.m_dRatioY = GetF64(base + 16);
  block.m_dOffsetX = GetF64(base + 24);
  block.m_dOffsetY = GetF64(base + 32);
  return block;
}

std::string DriverSharedData::FormatFirmwareVersion(uint16_t word) {
  if (word == 0) return {};
  char digits[16];
  // Each nibble prints as a decimal number from 0 to 15, so 0x0A05 gives "01005", then 10.05, then
  // "10.05".
  std::snprintf(digits, sizeof digits, "%d%d%d%d", word >> 12, (word >> 8) & 0xF,
                (word >> 4) & 0xF, word & 0xF);
  double value = std::strtod(digits, nullptr) / 100.0;
  char text[32];
  // Always two decimals.
  std::snprintf(text, sizeof text, "%0.2f", value);
  return text;
}

}  // namespace kv
