# The Windows setup program installed, upgraded, failed and removed under Wine, in a prefix
# of its own: it registers the service under its real name.
if(KV_MAKENSIS)
  add_test(NAME windows_setup_test
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/installer-test.sh ${KV_SETUP_PROGRAM} ${KV_MAKENSIS}
            ${KV_SETUP_SCRIPT} ${KV_SETUP_STAGE} ${CMAKE_BINARY_DIR}/setup-test)
  set_tests_properties(windows_setup_test PROPERTIES LABELS sim TIMEOUT 900 RUN_SERIAL TRUE)
endif()
