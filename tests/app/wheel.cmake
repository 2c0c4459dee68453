# The mouse wheel over the scrolling panels of every tab, in the real window.
quorvel_add_test(NAME test_wheel_scrolling
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_wheel_scrolling.cpp ${CMAKE_CURRENT_LIST_DIR}/SessionWindowFixture.h
    ${PROJECT_SOURCE_DIR}/tests/support/RealWheel.cpp ${PROJECT_SOURCE_DIR}/tests/support/RealWheel.h
  LIBS quorvel_shell_views LABELS app ui TIMEOUT 120)
