/*
 * Makes CLanguageModule::Create hand out a language module loaded from a resource-only DLL.
 */
#include "resources/win32/Win32LanguageModule.h"

namespace kv {

std::unique_ptr<CLanguageModule> CLanguageModule::Create() {
  return std::make_unique<CWin32LanguageModule>();
}

}  // namespace kv
