kv_add_test(NAME tabrix_startup_unit_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartupLogicTest.cpp
  LIBS kv_tabrix
  LABELS unit)
kv_add_test(NAME tabrix_startup_sim_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartupSimTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SimSystem.cpp
  LIBS kv_tabrix kv_sim_hid kv_platform kv_test_support
  LABELS sim
  STARTS panel-sim kvtpd-sim pansvc)
kv_add_test(NAME tabrix_desktop_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TabrixDesktopTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SimSystem.cpp
  LIBS kv_common kv_platform kv_desktop_test_support
  LABELS desktop
  STARTS tabrix pen-peer panel-sim kvtpd-sim pansvc)
kv_add_test(NAME tabrix_tray_unit_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TrayLogicTest.cpp
  LIBS kv_tabrix kv_platform_x11
  LABELS unit)
kv_add_test(NAME tabrix_tray_reach_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TrayReachTest.cpp
  LIBS kv_tabrix kv_platform kv_test_support
  LABELS unit)
kv_add_test(NAME tabrix_tray_sim_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TraySimTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SimSystem.cpp
  LIBS kv_tabrix kv_sim_hid kv_platform kv_test_support
  LABELS sim
  STARTS panel-sim kvtpd-sim pansvc)
kv_add_test(NAME tabrix_change_display_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChangeDisplayTest.cpp
  LIBS kv_tabrix kv_platform kv_test_support
  LABELS unit)
find_package(Qt6 REQUIRED COMPONENTS Test)
kv_add_test(NAME tabrix_change_display_gui_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChangeDisplayGuiTest.cpp
  LIBS kv_tabrix_qt Qt6::Test
  LABELS gui)
kv_add_test(NAME tabrix_calibration_geometry_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CalibrationGeometryTest.cpp
  LIBS kv_tabrix
  LABELS unit)
kv_add_test(NAME tabrix_calibration_flow_sim_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CalibrationFlowSimTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SimSystem.cpp
  LIBS kv_tabrix kv_sim_hid kv_platform kv_test_support
  LABELS sim
  STARTS panel-sim kvtpd-sim pansvc)
kv_add_test(NAME tabrix_calibration_desktop_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CalibrationDesktopTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SimSystem.cpp
  LIBS kv_tabrix kv_platform kv_desktop_test_support
  LABELS desktop
  STARTS tabrix panel-sim kvtpd-sim pansvc)
kv_add_test(NAME tabrix_session_desktop_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SessionDesktopTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SimSystem.cpp
  LIBS kv_common kv_platform kv_desktop_test_support
  LABELS desktop
  STARTS tabrix pen-peer logind-sim panel-sim kvtpd-sim pansvc)
kv_add_test(NAME tabrix_recovery_desktop_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecoveryDesktopTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SimSystem.cpp
  LIBS kv_common kv_platform kv_desktop_test_support
  LABELS desktop
  STARTS tabrix pen-peer panel-sim kvtpd-sim pansvc)
kv_add_test(NAME tabrix_reach_desktop_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReachDesktopTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SimSystem.cpp
  LIBS kv_common kv_platform kv_desktop_test_support
  LABELS desktop
  STARTS tabrix panel-sim kvtpd-sim pansvc)
kv_add_test(NAME tabrix_no_tray_desktop_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NoTrayDesktopTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SimSystem.cpp
  LIBS kv_common kv_platform kv_platform_qt kv_desktop_test_support
  LABELS desktop
  STARTS tabrix panel-sim kvtpd-sim pansvc)
kv_add_test(NAME tabrix_calibration_trust_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CalibrationTrustTest.cpp
  LIBS kv_tabrix kv_test_support
  LABELS unit)
kv_add_test(NAME tabrix_calibration_trust_sim_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CalibrationTrustSimTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SimSystem.cpp
  LIBS kv_tabrix kv_sim_hid kv_platform kv_test_support
  LABELS sim
  STARTS panel-sim kvtpd-sim pansvc)
kv_add_test(NAME tabrix_calibration_trust_gui_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CalibrationTrustGuiTest.cpp
  LIBS kv_tabrix_qt kv_test_support
  LABELS gui)
