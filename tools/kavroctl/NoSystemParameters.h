#pragma once
// kavroctl changes nothing of the desktop it runs on: the settings store's getters that
// would apply a value to the system apply it nowhere.
#include "platform/SystemParameters.h"

namespace kv {

class CNoSystemParameters final : public SystemParameters {
 public:
  uint32_t Get(SystemParameter, uint32_t*) override { return 1; }
  uint32_t Set(SystemParameter, uint32_t, uint32_t) override { return 1; }
};

}  // namespace kv
