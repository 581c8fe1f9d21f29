kv_add_test(NAME test_platform_basics
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EventTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/PathsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/SystemClockTest.cpp
  LIBS kv_platform
  LABELS unit)
# Only the files that start programs name the build folder: an absolute path in every
# compile line would keep ccache from sharing objects between clones.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/PathsTest.cpp PROPERTIES
  COMPILE_DEFINITIONS KV_BINARY_DIR="${CMAKE_BINARY_DIR}")
