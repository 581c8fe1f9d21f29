# The control channel server every stand-in shares; the stop signals come from platform/.
add_library(kv_sim_control STATIC ${CMAKE_CURRENT_LIST_DIR}/ControlChannelServer.cpp)
target_link_libraries(kv_sim_control PUBLIC kv_common kv_platform)
