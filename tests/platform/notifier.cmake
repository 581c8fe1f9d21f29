kv_add_test(NAME dbus_notifier_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DBusNotifierTest.cpp
  LIBS kv_platform_qt kv_test_support
  LABELS ipc)
