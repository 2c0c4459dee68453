add_library(quorvel_account_test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/FakeAuthServer.cpp ${CMAKE_CURRENT_LIST_DIR}/FakeAuthServer.h
  ${CMAKE_CURRENT_LIST_DIR}/MemorySecretStore.h ${CMAKE_CURRENT_LIST_DIR}/AccountTestSupport.h)
target_link_libraries(quorvel_account_test_support PUBLIC quorvel_account Qt6::Network Qt6::Test)

quorvel_add_test(NAME test_auth_client SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_auth_client.cpp
  LIBS quorvel_account_test_support LABELS account)

# The Secret Service test runs in a private D-Bus session with its own unlocked
# GNOME Keyring (see tests/support/with-secret-service.sh), with the private
# folders every test gets.
add_executable(test_keychain ${CMAKE_CURRENT_LIST_DIR}/test_keychain.cpp)
target_link_libraries(test_keychain PRIVATE Qt6::Test quorvel_account_test_support)
target_include_directories(test_keychain PRIVATE ${PROJECT_SOURCE_DIR}/tests)
add_test(NAME test_keychain
  COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with-secret-service.sh $<TARGET_FILE:test_keychain>)
set(_keychain_home ${CMAKE_CURRENT_BINARY_DIR}/home/test_keychain)
file(MAKE_DIRECTORY ${_keychain_home}/runtime)
file(CHMOD ${_keychain_home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set_tests_properties(test_keychain PROPERTIES
  LABELS "account;keychain"
  TIMEOUT 120
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${_keychain_home};XDG_DATA_HOME=${_keychain_home}/data;XDG_CONFIG_HOME=${_keychain_home}/config;XDG_CACHE_HOME=${_keychain_home}/cache;XDG_RUNTIME_DIR=${_keychain_home}/runtime")

quorvel_add_test(NAME test_user_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_user_store.cpp
  LIBS quorvel_account_test_support LABELS account)

quorvel_add_test(NAME test_account_views SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_account_views.cpp
  LIBS quorvel_account_test_support quorvel_account_views LABELS account ui)
