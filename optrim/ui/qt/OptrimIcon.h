#pragma once
// The sensor tool's program icon, painted (a red calibration cross on a white screen in a
// dark frame), for every window and message box of the tool.
#include <QIcon>

namespace kv {

QIcon OptrimIcon();

}  // namespace kv
