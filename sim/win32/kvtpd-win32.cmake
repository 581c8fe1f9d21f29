# The driver stand-in's model and control language; on Windows its endpoint is a named pipe.
set(kv_sim ${CMAKE_SOURCE_DIR}/sim)
add_library(kv_kvtpd_sim STATIC ${kv_sim}/kvtpd/KvtpdModel.cpp ${kv_sim}/kvtpd/KvtpdControl.cpp
            ${kv_sim}/kvtpd/KvtpdOptions.cpp ${CMAKE_CURRENT_LIST_DIR}/KvtpdChannel.cpp)
target_link_libraries(kv_kvtpd_sim PUBLIC kv_common kv_platform)

# The endpoint and control channel on named pipes, and the stand-in program.
# The line server of every stand-in's control channel.
add_library(kv_sim_pipe_line STATIC ${CMAKE_CURRENT_LIST_DIR}/PipeLineServer.cpp)
target_link_libraries(kv_sim_pipe_line PUBLIC kv_platform kv_common)
add_library(kv_kvtpd_endpoint STATIC ${kv_sim}/kvtpd/KvtpdEndpoint.cpp ${kv_sim}/kvtpd/KvtpdStandIn.cpp
            ${kv_sim}/DeviceEndpointServer.cpp ${CMAKE_CURRENT_LIST_DIR}/DeviceEndpointServer.cpp)
target_link_libraries(kv_kvtpd_endpoint PUBLIC kv_kvtpd_sim kv_sim_pipe_line)
add_executable(kvtpd-sim ${CMAKE_CURRENT_LIST_DIR}/KvtpdWinMain.cpp)
target_link_libraries(kvtpd-sim PRIVATE kv_kvtpd_endpoint)

# The client side of the control channel (kvsimctl).
add_library(kv_sim_control_client STATIC ${kv_sim}/ControlChannelClient.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ControlChannelIo.cpp)
target_link_libraries(kv_sim_control_client PUBLIC kv_platform kv_common)
