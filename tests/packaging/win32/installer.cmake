# The Windows setup program installed, upgraded, failed and removed under Wine, in a prefix
# of its own: it registers the service under its real name.
if(KV_MAKENSIS)
  add_test(NAME windows_setup_test
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/installer-test.sh ${KV_SETUP_PROGRAM} ${KV_MAKENSIS}
            ${KV_SETUP_SCRIPT} ${KV_SETUP_STAGE} ${CMAKE_BINARY_DIR}/setup-test)
  # On the Wine display (its prefix boots there) so that the tray program runs during the
  # upgrade and the removal, as it does on a person's machine.
  set_tests_properties(windows_setup_test PROPERTIES LABELS winedesktop TIMEOUT 900 RUN_SERIAL TRUE
                       FIXTURES_REQUIRED wine_display ENVIRONMENT "DISPLAY=${kv_wine_display}")
endif()
