#pragma once
// The primary screen's size as this session's display reports it, for deciding whether a
// resolution is the one in force now; 0 x 0 when there is no display to ask (a remote
// shell, a service). One source per OS.
#include "platform/ScreenSizeSource.h"

namespace kv {

class CCtlScreen final : public ScreenSizeSource {
 public:
  void PrimaryScreenSize(uint32_t* width, uint32_t* height) override;
};

}  // namespace kv
