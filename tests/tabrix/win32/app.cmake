# tabrix.exe on the Wine display with the tray host, the service and the stand-ins. The
# service's names are the machine's own and the person's mouse and keys are shared: it runs
# alone.
add_executable(tabrix_wine_desktop_test ${CMAKE_CURRENT_LIST_DIR}/TabrixWineDesktopTest.cpp
               ${CMAKE_SOURCE_DIR}/tests/win32/WinProcess.cpp)
target_link_libraries(tabrix_wine_desktop_test PRIVATE kv_tabrix kv_platform kv_sim_control_client GTest::gtest_main)
target_compile_definitions(tabrix_wine_desktop_test PRIVATE
                           KV_TRAY_PERSON="${CMAKE_CURRENT_LIST_DIR}/tray-person.sh")
add_dependencies(tabrix_wine_desktop_test tabrix pansvc kvtpd-sim panel-sim)
gtest_discover_tests(tabrix_wine_desktop_test
  DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS winedesktop TIMEOUT 600 RUN_SERIAL TRUE FIXTURES_REQUIRED wine_display
             RESOURCE_LOCK wine_keyboard ENVIRONMENT "DISPLAY=${kv_wine_display}")

# The program's own windows in the test's process.
add_executable(tabrix_win32_app_test ${CMAKE_CURRENT_LIST_DIR}/AppWindowsTest.cpp
               $<TARGET_OBJECTS:kv_tabrix_win32_res>)
target_link_libraries(tabrix_win32_app_test PRIVATE kv_tabrix_win32 GTest::gtest_main)
# Their windows (full-screen, topmost, message boxes) take the focus and cover the screen:
# no test that types or clicks runs meanwhile.
gtest_discover_tests(tabrix_win32_app_test
  DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS winedesktop TIMEOUT 120 FIXTURES_REQUIRED wine_display RESOURCE_LOCK wine_keyboard
             ENVIRONMENT "DISPLAY=${kv_wine_display}")
