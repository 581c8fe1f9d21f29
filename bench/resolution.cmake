if(TARGET panel-sim AND TARGET pansvc AND TARGET kvtpd-sim)
  kv_add_bench(bench_resolution_change ${CMAKE_CURRENT_LIST_DIR}/ResolutionChangeBench.cpp
    ${CMAKE_SOURCE_DIR}/tests/tabrix/SimSystem.cpp
    LIBS kv_tabrix kv_test_support)
  add_dependencies(bench_resolution_change panel-sim pansvc kvtpd-sim)
endif()
