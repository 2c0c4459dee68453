# Shared colours, symbols and layouts of every screen.
quorvel_add_test(NAME test_shared_controls SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_shared_controls.cpp
  LIBS quorvel_widgets LABELS widgets ui TIMEOUT 60)
