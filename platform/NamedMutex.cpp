// The OS-neutral half of CNamedMutex; each backend (posix/, win32/) holds the name.
#include "platform/NamedMutex.h"

namespace kv {

CNamedMutex::~CNamedMutex() { Close(); }

uint32_t CNamedMutex::Create(const CPaths& paths, const std::string& name) {
  Close();
  return Acquire(paths, name, &m_pOwner);
}

void CNamedMutex::Close() { m_pOwner.reset(); }

}  // namespace kv
