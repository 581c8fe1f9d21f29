# The Windows desktop backends and the simulated HID bus on named pipes, under Wine.
kv_add_test(NAME platform_win32_desktop_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SimHidPipeTest.cpp ${CMAKE_SOURCE_DIR}/tests/win32/WinProcess.cpp
  LIBS kv_platform kv_common kv_sim_hid kv_sim_control_client kv_test_support
  LABELS sim)
add_dependencies(platform_win32_desktop_test panel-sim)
