# The Win32 views of each area (tabrix/<area>/win32/*.cpp) and their dialog templates
# (tabrix/<area>/win32/*.rc), then tabrix.exe. The templates are an object library, so
# that the program, the language modules and the view tests link the same resources.
enable_language(RC)
set(tabrix_win32_sources)
set(tabrix_win32_resources)
foreach(area ${tabrix_areas})
  file(GLOB area_win32_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/win32/*.cpp)
  file(GLOB area_win32_resources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/win32/*.rc)
  list(APPEND tabrix_win32_sources ${area_win32_sources})
  list(APPEND tabrix_win32_resources ${area_win32_resources})
endforeach()
if(NOT tabrix_win32_sources)
  return()
endif()
add_library(kv_tabrix_win32 STATIC ${tabrix_win32_sources})
target_link_libraries(kv_tabrix_win32 PUBLIC kv_tabrix kv_platform comctl32 gdi32 user32 shell32)
if(tabrix_win32_resources)
  add_library(kv_tabrix_win32_res OBJECT ${tabrix_win32_resources})
  target_include_directories(kv_tabrix_win32_res PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(kv_tabrix_win32 PUBLIC kv_tabrix_win32_res)
endif()

# The program: its entry point and its own resources (icons, version record) in win32/.
file(GLOB tabrix_program_resources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/win32/*.rc)
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/win32/TabrixMain.cpp)
  # The version record, from the project version (the same names as the Linux program's).
  set(KV_PRODUCT_NAME "Corvane")
  set(KV_LEGAL_COPYRIGHT "Copyright (C) 2026 KAVRO Corporation")
  configure_file(win32/TabrixVersion.h.in ${CMAKE_CURRENT_BINARY_DIR}/generated/TabrixVersion.h @ONLY)
  add_executable(tabrix WIN32 win32/TabrixMain.cpp ${tabrix_program_resources})
  # The icons and the manifest are named relative to win32/.
  target_include_directories(tabrix PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/generated
                             ${CMAKE_CURRENT_SOURCE_DIR}/win32)
  set_property(SOURCE ${tabrix_program_resources} APPEND PROPERTY OBJECT_DEPENDS
               ${CMAKE_CURRENT_SOURCE_DIR}/win32/Tabrix.manifest)
  target_link_libraries(tabrix PRIVATE kv_tabrix_win32)
  # The views' templates: nothing refers to a resource object, so one inside a static
  # library would never be linked in; the program takes the objects themselves.
  if(TARGET kv_tabrix_win32_res)
    target_sources(tabrix PRIVATE $<TARGET_OBJECTS:kv_tabrix_win32_res>)
  endif()
endif()
