# The X11 capture source runs against a private Xvfb; the capture service against fakes.
quorvel_add_test(NAME test_screen_capture SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_screen_capture.cpp
  LIBS quorvel_services LABELS services x11 TIMEOUT 120)
quorvel_add_test(NAME test_capture_service SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_capture_service.cpp
  LIBS quorvel_services LABELS services TIMEOUT 120)
