#include "resources/win32/Win32LanguageModule.h"

#include <map>

#include "common/SystemError.h"
#include "platform/win32/ResourceModule.h"

namespace kv {

namespace {

// The string resource as stored (UTF-16) in the UTF-8 the tables hold; "" when the module
// lacks it or it does not convert (an unpaired surrogate).
std::string ReadText(HMODULE module, uint32_t id) {
  if (id > 0xFFFF) return {};
  const wchar_t* text = nullptr;
  // A buffer size of 0 hands back a pointer into the resource instead of a copy.
  const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || !text) return {};
  const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0,
                                        nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string out(static_cast<size_t>(bytes), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, out.data(), bytes,
                          nullptr, nullptr) != bytes)
    return {};
  return out;
}

}  // namespace

uint32_t CWin32LanguageModule::Load(const std::string& path, CStringTable& table,
                                    const std::vector<CStringTable::IdRange>& fixed) {
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) {
    const DWORD error = GetLastError();
    return error != 0 ? error : ERROR_CODE_GEN_FAILURE;
  }
  std::map<uint32_t, std::string> texts;
  for (uint32_t id : table.Ids()) {
    if (CStringTable::IsFixed(id, fixed)) continue;
    std::string text = ReadText(module, id);
    if (!text.empty()) texts.emplace(id, std::move(text));
  }
  if (texts.empty()) {
    FreeLibrary(module);
    return ERROR_CODE_INVALID_DATA;
  }
  Unload();
  table.Overlay(std::move(texts), fixed);
  m_hModule = module;
  CResourceModule::SetLanguageModule(module);
  return ERROR_CODE_SUCCESS;
}

void CWin32LanguageModule::Unload() {
  if (!m_hModule) return;
  if (CResourceModule::LanguageModule() == m_hModule) CResourceModule::SetLanguageModule(nullptr);
  FreeLibrary(m_hModule);
  m_hModule = nullptr;
}

}  // namespace kv
