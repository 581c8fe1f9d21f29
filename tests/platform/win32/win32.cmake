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
# Cached, so that scripts/test-windows.sh boots the prefix on the same display.
set(KV_WINE_DISPLAY ":${kv_wine_display}" CACHE STRING "X display of the Windows build's desktop tests")
set(kv_wine_display ${KV_WINE_DISPLAY})
set(kv_xvfb ${CMAKE_CURRENT_LIST_DIR}/xvfb-fixture.sh)
set(kv_xvfb_pid ${CMAKE_BINARY_DIR}/wine-xvfb.pid)
# The emulator line (env WINEPREFIX=... wine) runs the peer to open the Wine desktop.
add_test(NAME wine_xvfb_start COMMAND ${kv_xvfb} start ${kv_wine_display} ${kv_xvfb_pid}
         ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:window-peer> settext none none 1)
add_test(NAME wine_xvfb_stop COMMAND ${kv_xvfb} stop ${kv_wine_display} ${kv_xvfb_pid})
# Label winedesktop: they need a prefix booted on an X display (a Wine desktop started
# without one never gets one). scripts/test-windows.sh boots it on this display and keeps the
# server for the whole run; the fixture then finds it answering and leaves it alone.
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

# Changes the resolution of the display every window test shares: alone.
add_executable(platform_win32_display_test ${CMAKE_CURRENT_LIST_DIR}/Win32DisplayChangeTest.cpp)
target_link_libraries(platform_win32_display_test PRIVATE kv_platform GTest::gtest_main)
gtest_discover_tests(platform_win32_display_test
  DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS winedesktop TIMEOUT 120 FIXTURES_REQUIRED wine_display RUN_SERIAL TRUE
             ENVIRONMENT "DISPLAY=${kv_wine_display}")
