#include "tools/kvsimctl/SimHidChannel.h"

namespace kv {

// The panel and sensor stand-ins do not run on Windows: only the driver stand-in does.
std::string SimHidControlChannel(const CPaths&, const std::string&) { return {}; }

}  // namespace kv
