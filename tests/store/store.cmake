quorvel_add_test(NAME test_object_store
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_object_store.cpp
  LIBS quorvel_store quorvel_shell LABELS store app)
