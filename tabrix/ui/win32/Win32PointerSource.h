#pragma once
// Where the mouse is (GetCursorPos) and which of its buttons are down: the high bit of
// GetKeyState, or before NT 4 any answer of GetAsyncKeyState.
#include <cstdint>

#include "tabrix/ui/PointerSource.h"

namespace kv {

class CWin32PointerSource final : public PointerSource {
 public:
  static constexpr int32_t OS_NT4 = 12;
  explicit CWin32PointerSource(int32_t osType = 16) : m_iOsType(osType) {}
  PointerSample Sample() override;

 private:
  bool Down(int key) const;
  int32_t m_iOsType;
};

}  // namespace kv
