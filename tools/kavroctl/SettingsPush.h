#pragma once
// After an import: the stored values that the driver holds (function buttons, touch mode,
// rotation) go to it through the service, as the property pages send them, so they take
// effect without a restart. The panel firmware's own values (input mode, eraser area) are
// the tray program's to send, as it holds the panel: it sends the stored ones whenever
// the panel comes back or the program starts.
#include <string>

#include "tools/kavroctl/CtlSystem.h"

namespace kv {

class CSettingsPush {
 public:
  // *said: one line for the person; the number of service requests made.
  static int ToDriver(CtlSystem& system, std::string* said);
};

}  // namespace kv
