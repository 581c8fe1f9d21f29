# The Debian package, built, checked and installed into a scratch root (label package).
# tabrix and optrim are expected in the package once their targets exist.
set(kv_with_tabrix 0)
set(kv_with_optrim 0)
if(TARGET tabrix)
  set(kv_with_tabrix 1)
endif()
if(TARGET optrim)
  set(kv_with_optrim 1)
endif()
add_test(NAME package_deb
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/PackageTest.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
          ${kv_with_tabrix} ${kv_with_optrim})
# Both build the package with cpack in the same build folder: never at once.
set_tests_properties(package_deb PROPERTIES LABELS package TIMEOUT 120 RESOURCE_LOCK kv_cpack)

# The package under a real systemd booted in a container (label system); it skips where no
# container can boot (not root, no systemd-nspawn).
add_test(NAME package_systemd
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/SystemdTest.sh ${CMAKE_BINARY_DIR})
set_tests_properties(package_systemd PROPERTIES LABELS system TIMEOUT 900 SKIP_RETURN_CODE 77
                     RESOURCE_LOCK kv_cpack)
