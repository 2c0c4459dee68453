quorvel_add_test(NAME test_update_checker
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_update_checker.cpp ${CMAKE_CURRENT_LIST_DIR}/LoopbackHttpServer.h
  LIBS quorvel_shell LABELS app)
quorvel_add_test(NAME test_startup
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_startup.cpp
  LIBS Qt6::Core LABELS app)
target_compile_definitions(test_startup PRIVATE QUORVEL_BINARY="$<TARGET_FILE:quorvel>")
add_dependencies(test_startup quorvel)
quorvel_add_test(NAME test_shell_views
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_shell_views.cpp ${CMAKE_CURRENT_LIST_DIR}/LoopbackHttpServer.h
  LIBS quorvel_shell_views LABELS app ui)
