#pragma once
// The view of a flash write's wait: called on the user-interface thread between the wait's
// steps, so the window can show how far it is and stay alive.
#include <cstdint>

namespace kv {

class FlashProgress {
 public:
  virtual ~FlashProgress() = default;
  virtual void Show(uint32_t doneMs, uint32_t totalMs) = 0;
  virtual void Hide() = 0;
};

}  // namespace kv
