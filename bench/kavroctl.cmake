if(TARGET pansvc AND TARGET kvtpd-sim AND TARGET kavroctl AND TARGET panel-sim)
  kv_add_bench(bench_kavroctl ${CMAKE_CURRENT_LIST_DIR}/KavroctlBench.cpp
    ${CMAKE_SOURCE_DIR}/tests/tabrix/SimSystem.cpp
    LIBS kv_kavroctl kv_test_support)
  add_dependencies(bench_kavroctl pansvc kvtpd-sim kavroctl panel-sim)
endif()
