kv_add_test(NAME kavroctl_sim_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/KavroctlSimTest.cpp ${CMAKE_SOURCE_DIR}/tests/tabrix/SimSystem.cpp
  LIBS kv_kavroctl kv_test_support
  LABELS sim)
add_dependencies(kavroctl_sim_test kavroctl pansvc kvtpd-sim panel-sim)
kv_add_test(NAME kavroctl_desktop_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/KavroctlDesktopTest.cpp ${CMAKE_SOURCE_DIR}/tests/tabrix/SimSystem.cpp
  LIBS kv_tabrix kv_desktop_test_support
  LABELS desktop)
add_dependencies(kavroctl_desktop_test kavroctl tabrix pen-peer panel-sim kvtpd-sim pansvc)
kv_add_test(NAME kavroctl_panel_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/KavroctlPanelTest.cpp ${CMAKE_SOURCE_DIR}/tests/tabrix/SimSystem.cpp
  LIBS kv_kavroctl kv_test_support
  LABELS sim)
add_dependencies(kavroctl_panel_test kavroctl pansvc kvtpd-sim panel-sim)
kv_add_test(NAME kavroctl_restore_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/KavroctlRestoreTest.cpp ${CMAKE_SOURCE_DIR}/tests/tabrix/SimSystem.cpp
  LIBS kv_kavroctl kv_test_support
  LABELS sim)
add_dependencies(kavroctl_restore_test pansvc kvtpd-sim)
kv_add_test(NAME kavroctl_unit_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TrayLogPostTest.cpp
  LIBS kv_kavroctl kv_test_support
  LABELS unit)
