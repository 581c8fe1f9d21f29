// The Windows half of CNamedMutex: a named mutex object.
#include "platform/NamedMutex.h"

#include <windows.h>

#include "common/SystemError.h"
#include "platform/win32/KernelObjectName.h"

namespace kv {

// The mutex is created unowned and never waited on here; holding the named object open is what
// marks the name as taken.
struct CNamedMutex::Owner {
  HANDLE m_hMutex;
};

void CNamedMutex::OwnerDeleter::operator()(Owner* owner) const {
  CloseHandle(owner->m_hMutex);
  delete owner;
}

uint32_t CNamedMutex::Acquire(const CPaths& paths, const std::string& name, OwnerPtr* owner) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, KernelObjectName(paths, name).c_str());
  if (!mutex) return GetLastError();
  // CreateMutexA also succeeds on an existing name, so the handle is closed and only the first
  // creator keeps one.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return ERROR_CODE_ALREADY_EXISTS;
  }
  owner->reset(new Owner{mutex});
  return ERROR_CODE_SUCCESS;
}

bool CNamedMutex::Exists(const CPaths& paths, const std::string& name) {
  // Exists is true while any process still holds the named object open.
  HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, KernelObjectName(paths, name).c_str());
  if (!mutex) return false;
  CloseHandle(mutex);
  return true;
}

}  // namespace kv
