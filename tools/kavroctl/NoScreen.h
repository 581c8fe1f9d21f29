#pragma once
// kavroctl has no screen of its own: the driver link's screen is never asked for by the
// requests it makes.
#include "platform/ScreenSizeSource.h"

namespace kv {

class CNoScreen final : public ScreenSizeSource {
 public:
  void PrimaryScreenSize(uint32_t* width, uint32_t* height) override { *width = *height = 0; }
};

}  // namespace kv
