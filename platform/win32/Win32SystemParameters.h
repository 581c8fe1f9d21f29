#pragma once
// SystemParameters through SystemParametersInfoA (set) and GetSystemMetrics /
// GetDoubleClickTime (get), one rule per parameter.
#include "platform/SystemParameters.h"

namespace kv {

class CWin32SystemParameters final : public SystemParameters {
 public:
  uint32_t Get(SystemParameter parameter, uint32_t* value) override;
  // Flags other than SPIF_UPDATE_INI_FILE and SPIF_SEND_CHANGE are dropped.
  uint32_t Set(SystemParameter parameter, uint32_t value, uint32_t flags) override;
};

}  // namespace kv
