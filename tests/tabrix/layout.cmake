# Every window of the tray program at the three screens it is checked on.
find_package(Qt6 REQUIRED COMPONENTS Test)
add_executable(tabrix_layout_gui_test ${CMAKE_CURRENT_LIST_DIR}/LayoutGuiTest.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/LayoutChecker.cpp)
target_link_libraries(tabrix_layout_gui_test PRIVATE kv_tabrix_qt kv_platform kv_test_support Qt6::Test
                      GTest::gmock GTest::gtest Threads::Threads)
set_target_properties(tabrix_layout_gui_test PROPERTIES AUTOMOC ON)
foreach(screen 1920x1080 1280x800 1920x1080@2)
  set(env "KV_LAYOUT_SCREEN=${screen}")
  string(REPLACE "@" ".scale" suffix ${screen})
  if(KV_SANITIZE)
    list(APPEND env "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0")
  endif()
  gtest_discover_tests(tabrix_layout_gui_test TEST_SUFFIX .${suffix}
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS gui TIMEOUT 120 ENVIRONMENT "${env}")
endforeach()
