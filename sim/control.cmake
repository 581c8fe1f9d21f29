# The control channel server every stand-in shares; the stop signals come from platform/.
add_library(kv_sim_control STATIC ${CMAKE_CURRENT_LIST_DIR}/ControlChannelServer.cpp)
target_link_libraries(kv_sim_control PUBLIC kv_common kv_platform)
# The client side of the control channels: kvsimctl and the tests talk to the stand-ins with it.
add_library(kv_sim_control_client STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ControlChannelClient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/posix/ControlChannelIo.cpp)
target_link_libraries(kv_sim_control_client PUBLIC kv_platform kv_common)
