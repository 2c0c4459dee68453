# The live pipeline end to end: X11 capture under a private Xvfb, and Wayland
# capture in a private headless Wayland session (see wayland.cmake), each with
# the capture service and the real recognition engine factory on a rendered table.
quorvel_add_test(NAME test_capture_e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_capture_e2e.cpp
  LIBS quorvel_services quorvel_wayland_test_support Qt6::Gui LABELS services x11 wayland TIMEOUT 240)
