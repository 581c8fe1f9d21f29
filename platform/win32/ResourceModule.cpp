/*
 * The atomic lets any thread set or read the language module. For copies it once, so the look-up
 * and the returned module are the same even if another thread changes it meanwhile.
 */
#include "platform/win32/ResourceModule.h"

#include <atomic>

namespace kv {

namespace {
std::atomic<HMODULE> g_languageModule{nullptr};
}

void CResourceModule::SetLanguageModule(HMODULE module) { g_languageModule = module; }

HMODULE CResourceModule::LanguageModule() { return g_languageModule; }

HINSTANCE CResourceModule::Program() { return GetModuleHandleA(nullptr); }

HINSTANCE CResourceModule::For(LPCSTR type, LPCSTR name) {
  HMODULE language = g_languageModule;
  if (language && FindResourceA(language, name, type)) return language;
  return Program();
}

}  // namespace kv
