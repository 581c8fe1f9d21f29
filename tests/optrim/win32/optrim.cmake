# optrim.exe as a whole program under Wine on the Wine display, against sensor-sim.exe.
add_executable(optrim_wine_test ${CMAKE_CURRENT_LIST_DIR}/OptrimWineTest.cpp
               ${CMAKE_SOURCE_DIR}/tests/win32/WinProcess.cpp)
target_link_libraries(optrim_wine_test PRIVATE kv_platform kv_common kv_sim_control_client kv_test_support
                      GTest::gtest_main)
target_include_directories(optrim_wine_test PRIVATE ${CMAKE_SOURCE_DIR})
add_dependencies(optrim_wine_test optrim sensor-sim)
# One optrim at a time (its mutex is machine-wide) and the keyboard shared with other tests.
gtest_discover_tests(optrim_wine_test
  DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS winedesktop TIMEOUT 300 FIXTURES_REQUIRED wine_display RESOURCE_LOCK "wine_keyboard;optrim_mutex"
             ENVIRONMENT "DISPLAY=${kv_wine_display}")

# The views in this process, with the program's own dialog templates. Their windows cover
# part of the screen, so no test that clicks or types runs meanwhile.
add_executable(optrim_views_wine_test ${CMAKE_CURRENT_LIST_DIR}/OptrimViewsWineTest.cpp
               $<TARGET_OBJECTS:kv_optrim_win32_res>)
target_link_libraries(optrim_views_wine_test PRIVATE kv_optrim_win32 GTest::gtest_main)
target_include_directories(optrim_views_wine_test PRIVATE ${CMAKE_SOURCE_DIR})
gtest_discover_tests(optrim_views_wine_test
  DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS winedesktop TIMEOUT 120 FIXTURES_REQUIRED wine_display RESOURCE_LOCK wine_keyboard
             ENVIRONMENT "DISPLAY=${kv_wine_display}")
