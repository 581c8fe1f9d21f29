kv_add_test(NAME control_channel_server_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ControlChannelServerTest.cpp
  LIBS kv_sim_control kv_test_support
  LABELS ipc)
# The stand-ins' control languages, driven directly (panel-sim and sensor-sim are programs,
# not libraries: their parts are compiled in).
kv_add_test(NAME control_commands_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ControlCommandsTest.cpp
          ${CMAKE_SOURCE_DIR}/sim/panel-sim/PanelControl.cpp
          ${CMAKE_SOURCE_DIR}/sim/panel-sim/PanelFirmware.cpp
          ${CMAKE_SOURCE_DIR}/sim/panel-sim/PanelModel.cpp
          ${CMAKE_SOURCE_DIR}/sim/sensor-sim/SensorControl.cpp
          ${CMAKE_SOURCE_DIR}/sim/sensor-sim/SensorFirmware.cpp
  LIBS kv_kvtpd_sim kv_sim_hid
  LABELS unit)
kv_add_test(NAME kvsimctl_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/KvsimctlTest.cpp
  LIBS kv_kvtpd_sim kv_test_support
  LABELS sim)
add_dependencies(kvsimctl_test kvtpd-sim kvsimctl)
kv_add_test(NAME control_channel_client_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ControlChannelClientTest.cpp
  LIBS kv_test_support
  LABELS ipc)
