# The simulated HID bus's device side on named pipes, and the panel and sensor stand-ins on it.
set(kv_sim ${CMAKE_SOURCE_DIR}/sim)
add_library(kv_sim_hid STATIC ${CMAKE_CURRENT_LIST_DIR}/SimHidPipeDevice.cpp
            ${CMAKE_CURRENT_LIST_DIR}/SimHidStandIn.cpp)
target_link_libraries(kv_sim_hid PUBLIC kv_platform kv_common kv_sim_pipe_line)

add_executable(panel-sim ${kv_sim}/panel-sim/main.cpp ${kv_sim}/panel-sim/PanelControl.cpp
               ${kv_sim}/panel-sim/PanelFirmware.cpp ${kv_sim}/panel-sim/PanelModel.cpp)
target_link_libraries(panel-sim PRIVATE kv_sim_hid)

add_executable(sensor-sim ${kv_sim}/sensor-sim/main.cpp ${kv_sim}/sensor-sim/SensorControl.cpp
               ${kv_sim}/sensor-sim/SensorFirmware.cpp)
target_link_libraries(sensor-sim PRIVATE kv_sim_hid)
