# Tabrix's language modules as resource-only DLLs, loaded as tabrix loads them, under Wine.
kv_add_language_module(kv_test_lang_names ${CMAKE_CURRENT_LIST_DIR}/names.strings TestLangNames)
add_library(kv_test_lang_nostrings SHARED ${CMAKE_CURRENT_LIST_DIR}/NoStrings.rc)
set_target_properties(kv_test_lang_nostrings PROPERTIES LINKER_LANGUAGE C PREFIX "" OUTPUT_NAME TestLangNoStrings)
target_link_options(kv_test_lang_nostrings PRIVATE -nostdlib -Wl,-e,0 -s)
kv_add_test(NAME resources_win32_language_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/Win32LanguageModuleTest.cpp
  LIBS kv_resources
  LABELS unit)
add_dependencies(resources_win32_language_test tabrix_lang_de kv_test_lang_names kv_test_lang_nostrings)
