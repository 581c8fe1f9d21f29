# The Windows benchmarks: plain programs (no Google Benchmark for mingw), each against its
# bare baseline in the same run.
add_executable(kv-bench-win ${CMAKE_CURRENT_LIST_DIR}/WinBench.cpp)
target_link_libraries(kv-bench-win PRIVATE kv_platform)

# tabrix.exe's start to its tray icon, its memory and its menu, against a bare tray program.
add_executable(kv-bare-tray WIN32 ${CMAKE_CURRENT_LIST_DIR}/BareTray.cpp)
add_executable(kv-bench-tray ${CMAKE_CURRENT_LIST_DIR}/TrayStartBench.cpp)
target_link_libraries(kv-bench-tray PRIVATE psapi)
if(TARGET tabrix)
  add_dependencies(kv-bench-tray tabrix kv-bare-tray)
endif()
