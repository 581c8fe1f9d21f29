# Tabrix's language modules for Windows: resource-only DLLs named in language.ini. Each
# carries the translated string table, generated from resources/tabrix_<lang>.strings, and
# the views' dialog templates (kv_tabrix_win32_res), so a translation can resize a dialog.
enable_language(RC)

# kv_add_language_module(<target> <strings file> <output name>)
function(kv_add_language_module target strings output_name)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/generated/${target}.rc)
  add_custom_command(
    OUTPUT ${rc}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
    COMMAND kv_gen_strings --rc ${strings} ${rc}
    DEPENDS kv_gen_strings ${strings}
    COMMENT "Generating the string table of ${output_name}.dll"
    VERBATIM)
  add_library(${target} SHARED ${rc})
  # No code at all: nothing to run when loaded, nothing of the C runtime to link.
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C PREFIX "" OUTPUT_NAME ${output_name}
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  target_link_options(${target} PRIVATE -nostdlib -Wl,-e,0 -s)
endfunction()

kv_add_language_module(tabrix_lang_de ${CMAKE_CURRENT_SOURCE_DIR}/tabrix_de.strings TabrixDeu)

# The views' templates are defined further on in the tree: add them once everything is read.
function(kv_language_modules_add_templates)
  if(TARGET kv_tabrix_win32_res)
    foreach(t ${ARGN})
      target_sources(${t} PRIVATE $<TARGET_OBJECTS:kv_tabrix_win32_res>)
    endforeach()
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kv_language_modules_add_templates
               tabrix_lang_de)
