# optrim.exe: the sensor tool's Win32 views, their dialog templates and the program.
enable_language(RC)
file(GLOB optrim_win32_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
list(REMOVE_ITEM optrim_win32_sources ${CMAKE_CURRENT_LIST_DIR}/OptrimWinMain.cpp)
add_library(kv_optrim_win32 STATIC ${optrim_win32_sources})
target_link_libraries(kv_optrim_win32 PUBLIC kv_optrim kv_platform gdiplus comctl32 gdi32 user32 shell32)
if(PROJECT_VERSION)
  target_compile_definitions(kv_optrim_win32 PRIVATE KV_VERSION="${PROJECT_VERSION}")
endif()
# The templates are an object library, so the program and the view tests link the same
# ones. Nothing refers to a resource object by name, so it goes into each program itself
# (from inside a static library the linker would leave it out).
add_library(kv_optrim_win32_res OBJECT ${CMAKE_CURRENT_LIST_DIR}/Optrim.rc)
target_include_directories(kv_optrim_win32_res PRIVATE ${CMAKE_SOURCE_DIR})
add_executable(optrim WIN32 ${CMAKE_CURRENT_LIST_DIR}/OptrimWinMain.cpp $<TARGET_OBJECTS:kv_optrim_win32_res>)
target_link_libraries(optrim PRIVATE kv_optrim_win32)
