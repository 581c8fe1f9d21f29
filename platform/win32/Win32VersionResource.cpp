#include "platform/win32/Win32VersionResource.h"

#include <windows.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace kv {

namespace {

constexpr const char* NAMES[] = {"ProductName", "ProductVersion", "LegalCopyright"};
// Far beyond any version block; a larger size is no version block of ours.
constexpr DWORD MAX_BLOCK = 1024 * 1024;

// One string of the block, bounded by the length the block states.
bool StringValue(std::vector<char>& block, const char* path, std::string* value) {
  void* data = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), path, &data, &length) || !data) return false;
  const char* text = static_cast<const char*>(data);
  const char* end = block.data() + block.size();
  // The pointer must lie inside the block; the text ends at its NUL, its length, or the block.
  if (text < block.data() || text >= end) return false;
  const size_t room = static_cast<size_t>(end - text);
  *value = std::string(text, strnlen(text, std::min<size_t>(length, room)));
  return true;
}

}  // namespace

CVersionResource ReadVersionResource(const std::string& file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(file.c_str(), &ignored);
  if (size == 0 || size > MAX_BLOCK) return {};
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(file.c_str(), 0, size, block.data())) return {};
  void* table = nullptr;
  UINT tableLength = 0;
  if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &table, &tableLength) || !table ||
      tableLength < 4)
    return {};
  // Language and code page, two 16-bit words of the first entry.
  uint16_t language = 0, codePage = 0;
  std::memcpy(&language, table, 2);
  std::memcpy(&codePage, static_cast<const char*>(table) + 2, 2);
  std::map<std::string, std::string> values;
  for (const char* name : NAMES) {
    char path[64];
    std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", language, codePage, name);
    std::string value;
    if (StringValue(block, path, &value)) values[name] = value;
  }
  return CVersionResource(std::move(values));
}

CVersionResource RunningProgramVersion() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return ReadVersionResource(std::string(path, n));
}

}  // namespace kv
