#pragma once
// The module the Win32 views load their dialog templates, menus and icons from: the
// language module when one is loaded, else the program itself. A language module is
// rarely complete, so each look-up falls back to the program for what the module lacks.
#include <windows.h>

namespace kv {

class CResourceModule {
 public:
  // The language module in use from now on; null goes back to the program's own.
  static void SetLanguageModule(HMODULE module);
  static HMODULE LanguageModule();
  // The module that holds the resource `name` of `type` (RT_DIALOG, RT_MENU, RT_GROUP_ICON):
  // the language module when it has one, else the program.
  static HINSTANCE For(LPCSTR type, LPCSTR name);
  static HINSTANCE Program();
};

}  // namespace kv
