// The Windows half of CSharedMemory: a named section (CreateFileMapping).
#include "platform/SharedMemory.h"

#include <windows.h>

#include "common/SystemError.h"
#include "platform/win32/KernelObjectName.h"

namespace kv {

struct CSharedMemory::Section {
  HANDLE m_hMapping;  // the mapping lives while one handle is open
  void* m_pView;
};

void CSharedMemory::SectionDeleter::operator()(Section* section) const {
  UnmapViewOfFile(section->m_pView);
  CloseHandle(section->m_hMapping);
  delete section;
}

uint32_t CSharedMemory::MapSection(const CPaths& paths, const std::string& name, size_t size, bool create,
                                   SectionPtr* section, uint8_t** data, bool* created) {
  const std::string object = KernelObjectName(paths, name);
  HANDLE mapping;
  bool existed = false;
  if (create) {
    const uint64_t wide = size;
    mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, static_cast<DWORD>(wide >> 32),
                                 static_cast<DWORD>(wide), object.c_str());
    if (!mapping) return GetLastError();
    existed = GetLastError() == ERROR_ALREADY_EXISTS;
  } else {
    mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, object.c_str());
    if (!mapping) return GetLastError();
    existed = true;
  }
  // A section cannot grow. One made smaller by another program is usable only when its last
  // page still covers what we need (the rest of a page reads as zeros, as growing would).
  void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  if (!view) {
    uint32_t error = GetLastError();
    CloseHandle(mapping);
    return error;
  }
  section->reset(new Section{mapping, view});
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(view, &info, sizeof info) == 0 || info.RegionSize < size) {
    section->reset();
    return ERROR_CODE_INSUFFICIENT_BUFFER;
  }
  *data = static_cast<uint8_t*>(view);
  *created = !existed;
  return create && existed ? ERROR_CODE_ALREADY_EXISTS : ERROR_CODE_SUCCESS;
}

}  // namespace kv
