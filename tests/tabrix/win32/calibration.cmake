# tabrix's Win32 calibration views, in process on the Wine display, on the logic's fakes.
add_executable(tabrix_win32_calibration_test
               ${CMAKE_SOURCE_DIR}/tests/tabrix/win32/CalibrationSurfaceViewTest.cpp
               ${CMAKE_SOURCE_DIR}/tests/tabrix/win32/CalibrationDialogsTest.cpp)
# Resource objects define no symbol a linker would fetch them from an archive for: the
# templates are linked in as objects.
target_sources(tabrix_win32_calibration_test PRIVATE $<TARGET_OBJECTS:kv_tabrix_win32_res>)
target_link_libraries(tabrix_win32_calibration_test PRIVATE kv_tabrix_win32 kv_test_support
                      GTest::gtest_main)
# Their windows (full-screen, topmost, message boxes) take the focus and cover the screen:
# no test that types or clicks runs meanwhile.
gtest_discover_tests(tabrix_win32_calibration_test
  DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS winedesktop TIMEOUT 120 FIXTURES_REQUIRED wine_display RESOURCE_LOCK wine_keyboard
             ENVIRONMENT "DISPLAY=${kv_wine_display}")
