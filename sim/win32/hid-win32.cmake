# The simulated HID bus's device side on named pipes, and panel-sim.exe on it.
set(kv_sim ${CMAKE_SOURCE_DIR}/sim)
add_library(kv_sim_hid STATIC ${CMAKE_CURRENT_LIST_DIR}/SimHidPipeDevice.cpp
            ${CMAKE_CURRENT_LIST_DIR}/SimHidStandIn.cpp)
target_link_libraries(kv_sim_hid PUBLIC kv_platform kv_common kv_sim_pipe_line)

add_executable(panel-sim ${kv_sim}/panel-sim/main.cpp ${kv_sim}/panel-sim/PanelControl.cpp
               ${kv_sim}/panel-sim/PanelFirmware.cpp ${kv_sim}/panel-sim/PanelModel.cpp)
target_link_libraries(panel-sim PRIVATE kv_sim_hid)
