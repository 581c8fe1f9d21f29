#pragma once
// Beeper through MessageBeep: type 0 or an MBF_ICON_* value picks the system's sound.
#include "platform/Beeper.h"

namespace kv {

class CWin32Beeper final : public Beeper {
 public:
  void Beep(uint32_t type) override;
};

}  // namespace kv
