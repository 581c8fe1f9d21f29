#pragma once
// A language module that is a resource-only DLL. It is mapped as a data file, so that no
// code of it ever runs; its string table replaces the built-in texts and, while it stays
// loaded, its dialog templates win over the program's (CResourceModule).
#include <windows.h>

#include "resources/LanguageModule.h"

namespace kv {

class CWin32LanguageModule : public CLanguageModule {
 public:
  CWin32LanguageModule() = default;
  CWin32LanguageModule(const CWin32LanguageModule&) = delete;
  CWin32LanguageModule& operator=(const CWin32LanguageModule&) = delete;
  ~CWin32LanguageModule() override { Unload(); }

  // ERROR_INVALID_DATA when the module holds none of the table's texts: a DLL without
  // strings is not a language module, and its dialogs would show the program's texts.
  uint32_t Load(const std::string& path, CStringTable& table,
                const std::vector<CStringTable::IdRange>& fixed) override;
  void Unload() override;

  HMODULE Module() const { return m_hModule; }

 private:
  HMODULE m_hModule = nullptr;
};

}  // namespace kv
