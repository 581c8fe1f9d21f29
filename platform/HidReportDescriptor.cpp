/*
 * Parses a HID report descriptor item by item into a summary: the usage page and usage of the
 * first top-level collection, the number of top-level collections, whether report ids occur, and
 * the byte lengths of the longest input, output and feature reports. DescriptorWalk keeps the
 * global state, with a push and pop stack, and the first usage among the current local items. Main
 * items add report bits per report id and kind, and Finish turns the longest of each kind into
 * bytes. Run fails on a truncated item, a pop with an empty stack, an unmatched end of collection
 * or a collection left open.
 */
#include "platform/HidReportDescriptor.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace kv {

namespace {

struct GlobalState {
  uint32_t m_uUsagePage = 0;
  uint32_t m_uReportSize = 0;
  uint32_t m_uReportCount = 0;
  uint32_t m_uReportId = 0;
};

// For example, size 8 and count 3 give 24 bits, which is 3 bytes plus 1, so 4. One bit gives 2,
// and 0 bits gives 0, meaning no report of that kind.
uint16_t ByteLength(uint64_t bits) {
  if (bits == 0) return 0;
  uint64_t bytes = (bits + 7) / 8 + 1;  // + the report id byte
  return static_cast<uint16_t>(std::min<uint64_t>(bytes, 0xFFFF));
}

// One pass over the items, keeping the parser state the items change.
class DescriptorWalk {
 public:
  explicit DescriptorWalk(HidDescriptorSummary* summary) : m_summary(summary) {}

  bool Run(std::span<const uint8_t> d) {
    size_t i = 0;
    while (i < d.size()) {
      const uint8_t prefix = d[i];
      if (prefix == 0xFE) {  // long item: size, tag, data
        // A long item is 0xFE, a data-size byte, a tag byte and the data. It is skipped without
        // effect, and the check subtracts rather than adds so that it cannot overflow.
        if (d.size() - i < 3 || d.size() - i - 3 < d[i + 1]) return false;
        i += 3 + d[i + 1];
        continue;
      }
      // Size codes 0, 1, 2 and 3 stand for 0, 1, 2 and 4 data bytes, which are read little-endian.
      size_t size = prefix & 3u;
      if (size == 3) size = 4;
      if (d.size() - i - 1 < size) return false;
      uint32_t value = 0;
      for (size_t k = 0; k < size; ++k) value |= static_cast<uint32_t>(d[i + 1 + k]) << (8 * k);
      i += 1 + size;
      // Bits 2 and 3 hold the type (0 main, 1 global, 2 local) and the top four bits hold the tag.
      const uint8_t type = (prefix >> 2) & 3u, tag = prefix >> 4;
      if (type == 0 && !Main(tag)) return false;
      if (type == 1 && !Global(tag, value)) return false;
      // A 4-byte usage carries its own page in the upper 16 bits, while a shorter one holds only
      // the usage id.
      if (type == 2 && tag == 0x0 && !m_bHaveUsage) {  // the first usage names a collection
        m_uFirstUsage = size == 4 ? value : value & 0xFFFF;
        m_bHaveUsage = true;
      }
    }
    Finish();
    return m_iDepth == 0;
  }

 private:
  bool Main(uint8_t tag) {
    // Tags 8, 9 and B are input, output and feature, which add size times count bits to the
    // current report id (size 8 and count 2 add 16). Tag A opens a collection and C closes one.
    if (tag == 0x8 || tag == 0x9 || tag == 0xB) {
      const int kind = tag == 0x8 ? 0 : tag == 0x9 ? 1 : 2;
      m_bits[m_global.m_uReportId][kind] +=
          static_cast<uint64_t>(m_global.m_uReportSize) * m_global.m_uReportCount;
    } else if (tag == 0xA) {
      if (m_iDepth == 0) TopLevelCollection();
      ++m_iDepth;
    } else if (tag == 0xC) {
      if (m_iDepth == 0) return false;
      --m_iDepth;
    }
    m_bHaveUsage = false;  // local items end with every main item
    m_uFirstUsage = 0;
    return true;
  }

  void TopLevelCollection() {
    // Only the first top-level collection sets the usage. Its page comes from the usage's upper
    // half when that half is nonzero, otherwise from the current usage page.
    if (m_summary->m_uTopLevelCollections == 0) {
      const uint32_t page =
          m_bHaveUsage && (m_uFirstUsage >> 16) ? m_uFirstUsage >> 16 : m_global.m_uUsagePage;
      m_summary->m_caps.m_uUsagePage = static_cast<uint16_t>(page);
      m_summary->m_caps.m_uUsage = static_cast<uint16_t>(m_uFirstUsage);
    }
    ++m_summary->m_uTopLevelCollections;
  }

  bool Global(uint8_t tag, uint32_t value) {
    switch (tag) {
      case 0x0: m_global.m_uUsagePage = value; break;
      case 0x7: m_global.m_uReportSize = value; break;
      case 0x8:
        m_global.m_uReportId = value;
        m_summary->m_bReportIds = true;
        break;
      case 0x9: m_global.m_uReportCount = value; break;
      // Push stores a copy of the global state, with the stack never holding more than 16 entries.
      case 0xA: if (m_stack.size() < 16) m_stack.push_back(m_global); break;
      case 0xB:
        if (m_stack.empty()) return false;
        m_global = m_stack.back();
        m_stack.pop_back();
        break;
      default: break;
    }
    return true;
  }

  // The longest report of each kind over all report ids.
  void Finish() {
    // Takes the maximum over report ids per kind: with input bits of 24 for id 1 and 64 for id 2,
    // the input length is 64 bits, which is 9 bytes.
    uint64_t longest[3] = {0, 0, 0};
    for (auto& [id, b] : m_bits)
      for (int k = 0; k < 3; ++k) longest[k] = std::max(longest[k], b[k]);
    m_summary->m_caps.m_uInputReportByteLength = ByteLength(longest[0]);
    m_summary->m_caps.m_uOutputReportByteLength = ByteLength(longest[1]);
    m_summary->m_caps.m_uFeatureReportByteLength = ByteLength(longest[2]);
  }

  HidDescriptorSummary* m_summary;
  GlobalState m_global;
  std::vector<GlobalState> m_stack;
  uint32_t m_uFirstUsage = 0;
  bool m_bHaveUsage = false;
  int m_iDepth = 0;
  // Bits per report id and kind (0 input, 1 output, 2 feature).
  std::map<uint32_t, std::array<uint64_t, 3>> m_bits;
};

}  // namespace

// The summary is cleared first. After a false return it may still hold what the walk wrote before
// it failed.
bool ParseHidReportDescriptor(std::span<const uint8_t> d, HidDescriptorSummary* summary) {
  *summary = HidDescriptorSummary{};
  return DescriptorWalk(summary).Run(d);
}

}  // namespace kv
