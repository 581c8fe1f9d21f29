#include "tools/kavroctl/TrayLogRequest.h"

namespace kv {

// The Windows build has no window backend to post through yet: the window counts as
// unreachable, which kavroctl log reports as such (exit 2).
bool CTrayLogRequest::PostSave(uint32_t) { return false; }

}  // namespace kv
