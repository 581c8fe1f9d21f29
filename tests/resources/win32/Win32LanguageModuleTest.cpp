// The language module as tabrix.exe loads it: the shipped German DLL switches the texts and
// the resource source; a module that is missing, not a DLL or without strings changes
// nothing and is not kept loaded.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/SystemError.h"
#include "platform/win32/ResourceModule.h"
#include "resources/win32/Win32LanguageModule.h"

namespace kv {
namespace {

const std::vector<CStringTable::IdRange> kNames = {{60136, 60144}};

std::string ProgramDir() {
  char path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path, n);
  return dir.substr(0, dir.find_last_of("\\/"));
}

TEST(Win32LanguageModule, GermanDllReplacesTheTextsAndTheResourceSource) {
  CStringTable table = CStringTable::BuiltIn("tabrix");
  CWin32LanguageModule module;
  ASSERT_EQ(module.Load(ProgramDir() + "\\TabrixDeu.dll", table, kNames), ERROR_CODE_SUCCESS);
  EXPECT_EQ(table.Get(57414), "Beenden(&X)");
  // UTF-16 in the DLL, UTF-8 in the table, as on every other system.
  EXPECT_EQ(table.Get(61105), "Gro\xc3\x9f");
  EXPECT_EQ(table.Get(57346), "%1 wurde bereits gestartet.");
  // What the module leaves out keeps the built-in text.
  EXPECT_EQ(table.Get(57344), "Corvane");
  EXPECT_EQ(table.Get(60136), "KV_TPdrv_Class");
  EXPECT_NE(module.Module(), nullptr);
  EXPECT_EQ(CResourceModule::LanguageModule(), module.Module());

  module.Unload();
  EXPECT_EQ(CResourceModule::LanguageModule(), nullptr);
}

TEST(Win32LanguageModule, NamesOtherProgramsLookForAreNeverTaken) {
  CStringTable table = CStringTable::BuiltIn("tabrix");
  CWin32LanguageModule module;
  ASSERT_EQ(module.Load(ProgramDir() + "\\TestLangNames.dll", table, kNames), ERROR_CODE_SUCCESS);
  EXPECT_EQ(table.Get(57414), "Beenden(&X)");
  EXPECT_EQ(table.Get(60136), "KV_TPdrv_Class");
}

TEST(Win32LanguageModule, UnusableModulesLeaveEverythingAsItWas) {
  const std::string notADll = ProgramDir() + "\\TestLangText.dll";
  std::ofstream(notADll, std::ios::binary) << "57414 Beenden(&X)\r\n";
  struct Case {
    std::string m_sFile;
    const char* m_why;
  } cases[] = {
      {ProgramDir() + "\\Absent.dll", "missing"},
      {notADll, "not a DLL"},
      {ProgramDir() + "\\TestLangNoStrings.dll", "no strings"},
  };
  const CStringTable builtIn = CStringTable::BuiltIn("tabrix");
  for (const Case& c : cases) {
    CStringTable table = builtIn;
    CWin32LanguageModule module;
    EXPECT_NE(module.Load(c.m_sFile, table, kNames), ERROR_CODE_SUCCESS) << c.m_why;
    EXPECT_EQ(module.Module(), nullptr) << c.m_why;
    EXPECT_EQ(CResourceModule::LanguageModule(), nullptr) << c.m_why;
    for (uint32_t id : builtIn.Ids()) ASSERT_EQ(table.Get(id), builtIn.Get(id)) << c.m_why << " " << id;
  }
  DeleteFileA(notADll.c_str());
}

// A second module replaces the first: only one stays loaded and in use.
TEST(Win32LanguageModule, LoadingAgainReplacesTheModuleInUse) {
  CStringTable table = CStringTable::BuiltIn("tabrix");
  CWin32LanguageModule module;
  ASSERT_EQ(module.Load(ProgramDir() + "\\TabrixDeu.dll", table, kNames), ERROR_CODE_SUCCESS);
  const HMODULE first = module.Module();
  ASSERT_EQ(module.Load(ProgramDir() + "\\TestLangNames.dll", table, kNames), ERROR_CODE_SUCCESS);
  EXPECT_NE(module.Module(), first);
  EXPECT_EQ(CResourceModule::LanguageModule(), module.Module());
  // A failed load keeps the module that was in use.
  EXPECT_NE(module.Load(ProgramDir() + "\\Absent.dll", table, kNames), ERROR_CODE_SUCCESS);
  EXPECT_EQ(CResourceModule::LanguageModule(), module.Module());
}

}  // namespace
}  // namespace kv
