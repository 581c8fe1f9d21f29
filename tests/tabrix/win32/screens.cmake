# tabrix's Win32 settings screens in-process on the Wine display: pages, sheet, test display,
# service-mode dialogs and the screen-saver question, driven by their messages.
# The templates as objects: inside the static library nothing would pull them in.
add_executable(tabrix_win32_screens_test ${CMAKE_CURRENT_LIST_DIR}/ScreensWin32Test.cpp
               $<TARGET_OBJECTS:kv_tabrix_win32_res>)
target_link_libraries(tabrix_win32_screens_test PRIVATE kv_tabrix_win32 kv_test_support comctl32
                      GTest::gtest_main)
# Their windows (full-screen, topmost, message boxes) take the focus and cover the screen:
# no test that types or clicks runs meanwhile.
gtest_discover_tests(tabrix_win32_screens_test
  DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS winedesktop TIMEOUT 120 FIXTURES_REQUIRED wine_display RESOURCE_LOCK wine_keyboard
             ENVIRONMENT "DISPLAY=${kv_wine_display}")
