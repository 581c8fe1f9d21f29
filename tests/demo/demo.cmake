# The demo of the README's first command, on this build's programs (label desktop): no
# second build, so it costs the CI about a minute.
if(TARGET tabrix AND TARGET kavroctl)
  add_test(NAME demo_desktop
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/DemoTest.sh ${CMAKE_BINARY_DIR}/bin ${CMAKE_SOURCE_DIR})
  set_tests_properties(demo_desktop PROPERTIES LABELS desktop TIMEOUT 300)
endif()
