// The OS-neutral half of CSharedMemory; each backend (posix/, win32/) maps the section.
#include "platform/SharedMemory.h"

#include "common/SystemError.h"

namespace kv {

CSharedMemory::~CSharedMemory() { Close(); }

uint32_t CSharedMemory::Create(const CPaths& paths, const std::string& name, size_t size) {
  return Map(paths, name, size, true);
}

uint32_t CSharedMemory::Open(const CPaths& paths, const std::string& name, size_t size) {
  return Map(paths, name, size, false);
}

uint32_t CSharedMemory::Map(const CPaths& paths, const std::string& name, size_t size, bool create) {
  // Any earlier mapping is dropped first, so a call that fails leaves this object unmapped.
  Close();
  if (size == 0 || name.empty()) return ERROR_CODE_INVALID_PARAMETER;
  uint8_t* data = nullptr;
  bool created = false;
  uint32_t rc = MapSection(paths, name, size, create, &m_pSection, &data, &created);
  // Success is judged by the section pointer rather than rc: ERROR_CODE_ALREADY_EXISTS still
  // brings a mapping, so the fields are filled and that code is returned.
  if (!m_pSection) return rc;
  m_pData = data;
  m_uSize = size;
  m_bCreated = created;
  return rc;
}

void CSharedMemory::Close() {
  m_pSection.reset();
  m_pData = nullptr;
  m_uSize = 0;
  m_bCreated = false;
}

}  // namespace kv
