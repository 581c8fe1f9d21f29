/*
 * Checks a request payload against REQUEST_FIELD_RULES. Each rule for the command reads a
 * little-endian field, clears its free bits and must match one of its listed values. A
 * static_assert checks the table itself, so a row that could never be checked stops the build.
 */
#include "service/RequestFieldRules.h"

namespace kv {

namespace {

// A listed value with a free bit set could never match once those bits are cleared. The width and
// count bounds keep FieldInRange's reads and its loop inside the array.
constexpr bool RulesAreWellFormed() {
  for (const RequestFieldRule& rule : REQUEST_FIELD_RULES) {
    if (rule.m_uWidth != 1 && rule.m_uWidth != 2) return false;
    if (rule.m_uCount == 0 || rule.m_uCount > RequestFieldRule::MAX_VALUES) return false;
    for (size_t i = 0; i < rule.m_uCount; ++i) {
      if (rule.m_aValues[i] & rule.m_uFreeBits) return false;
    }
  }
  return true;
}
static_assert(RulesAreWellFormed(), "a request field rule cannot be checked as written");

bool FieldInRange(const RequestFieldRule& rule, std::span<const uint8_t> payload) {
  // Offsets are small constants, so the sum cannot wrap.
  if (payload.size() < static_cast<size_t>(rule.m_uOffset) + rule.m_uWidth) return false;
  // Example: for pen button 2, byte 0x81 at offset 27 has its free bit 0x80 cleared, which leaves
  // 1; 1 is in {0, 1}, so the field passes.
  uint16_t value = payload[rule.m_uOffset];
  if (rule.m_uWidth == 2) value = static_cast<uint16_t>(value | (payload[rule.m_uOffset + 1u] << 8));
  value = static_cast<uint16_t>(value & ~rule.m_uFreeBits);
  for (size_t i = 0; i < rule.m_uCount; ++i) {
    if (rule.m_aValues[i] == value) return true;
  }
  return false;
}

}  // namespace

bool RequestFieldsInRange(uint32_t command, std::span<const uint8_t> payload) {
  for (const RequestFieldRule& rule : REQUEST_FIELD_RULES) {
    // Every rule for the command must pass, and a command with no rules passes untouched.
    if (rule.m_uCommand == command && !FieldInRange(rule, payload)) return false;
  }
  return true;
}

}  // namespace kv
