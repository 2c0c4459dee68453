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
# The Session screen inside the real window at its opening size, light and dark.
quorvel_add_test(NAME test_session_layout
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_session_layout.cpp ${CMAKE_CURRENT_LIST_DIR}/SessionWindowFixture.h
  LIBS quorvel_shell_views LABELS app screen ui TIMEOUT 240)
quorvel_add_test(NAME test_session_window
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_session_window.cpp ${CMAKE_CURRENT_LIST_DIR}/SessionWindowFixture.h
  LIBS quorvel_shell_views LABELS app screen ui TIMEOUT 240)
# Text and icons of every tab stand out from what they are drawn on, light and dark.
quorvel_add_test(NAME test_screen_contrast
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_screen_contrast.cpp ${CMAKE_CURRENT_LIST_DIR}/SessionWindowFixture.h
  LIBS quorvel_shell_views LABELS app ui TIMEOUT 240)
