# The Windows desktop backends and the simulated HID bus on named pipes, under Wine.
enable_language(RC)
# The peer carries a version record, for the version resource test.
# A window program: started through the shell it gets no console, so no console host of
# its own lingers holding the test's output.
add_executable(window-peer WIN32 ${CMAKE_CURRENT_LIST_DIR}/WindowPeer.cpp ${CMAKE_CURRENT_LIST_DIR}/WindowPeer.rc)
add_executable(platform_win32_desktop_test ${CMAKE_CURRENT_LIST_DIR}/SimHidPipeTest.cpp
               ${CMAKE_CURRENT_LIST_DIR}/Win32DesktopTest.cpp ${CMAKE_CURRENT_LIST_DIR}/Win32BackendsTest.cpp
               ${CMAKE_SOURCE_DIR}/tests/win32/WinProcess.cpp)
target_link_libraries(platform_win32_desktop_test PRIVATE kv_platform kv_common kv_sim_hid kv_sim_control_client
                      kv_test_support GTest::gtest_main)
add_dependencies(platform_win32_desktop_test panel-sim window-peer)

# Wine's top-level windows need an X server. Each build folder has a display of its own,
# so that builds side by side do not share (or stop) one; the numbers lie above the ones
# the Linux desktop tests pick (100 to 939).
string(MD5 kv_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${kv_build_hash}" 0 3 kv_build_hash)
math(EXPR kv_wine_display "0x${kv_build_hash} % 400 + 1000")
set(kv_wine_display ":${kv_wine_display}")
set(kv_xvfb ${CMAKE_CURRENT_LIST_DIR}/xvfb-fixture.sh)
set(kv_xvfb_pid ${CMAKE_BINARY_DIR}/wine-xvfb.pid)
# The emulator line (env WINEPREFIX=... wine) runs the peer to open the Wine desktop.
add_test(NAME wine_xvfb_start COMMAND ${kv_xvfb} start ${kv_wine_display} ${kv_xvfb_pid}
         ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:window-peer> settext none none 1)
add_test(NAME wine_xvfb_stop COMMAND ${kv_xvfb} stop ${kv_wine_display} ${kv_xvfb_pid})
# Label winedesktop: left out of the test command for now. In a Wine prefix made without an
# X display (a fresh machine) Wine's desktop has no display and these windows cannot be
# made or found; run them with `ctest -L winedesktop` in a prefix made with one.
set_tests_properties(wine_xvfb_start PROPERTIES FIXTURES_SETUP wine_display LABELS winedesktop)
set_tests_properties(wine_xvfb_stop PROPERTIES FIXTURES_CLEANUP wine_display LABELS winedesktop)
gtest_discover_tests(platform_win32_desktop_test
  DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS winedesktop TIMEOUT 120 FIXTURES_REQUIRED wine_display ENVIRONMENT "DISPLAY=${kv_wine_display}")

# Tests that type on the display take the keyboard one at a time.
add_executable(platform_win32_keyboard_test ${CMAKE_CURRENT_LIST_DIR}/Win32KeyboardTest.cpp
               ${CMAKE_SOURCE_DIR}/tests/win32/WinProcess.cpp)
target_link_libraries(platform_win32_keyboard_test PRIVATE kv_platform GTest::gtest_main)
gtest_discover_tests(platform_win32_keyboard_test
  DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS winedesktop TIMEOUT 120 FIXTURES_REQUIRED wine_display RESOURCE_LOCK wine_keyboard
             ENVIRONMENT "DISPLAY=${kv_wine_display}")
