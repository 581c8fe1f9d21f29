# kavroctl's Windows window path: the log command posted to a stand-in main window.
add_executable(kavroctl_win32_log_test ${CMAKE_SOURCE_DIR}/tests/tools/win32/KavroctlLogWin32Test.cpp)
target_link_libraries(kavroctl_win32_log_test PRIVATE kv_kavroctl kv_test_support GTest::gtest_main)
gtest_discover_tests(kavroctl_win32_log_test
  DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS winedesktop TIMEOUT 120 FIXTURES_REQUIRED wine_display ENVIRONMENT "DISPLAY=${kv_wine_display}")
