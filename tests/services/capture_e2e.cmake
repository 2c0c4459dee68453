# The live pipeline end to end under a private Xvfb: X11 capture, the capture
# service and the real recognition engine factory on a rendered table.
quorvel_add_test(NAME test_capture_e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_capture_e2e.cpp
  LIBS quorvel_services Qt6::Gui LABELS services x11 TIMEOUT 180)
