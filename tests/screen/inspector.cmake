# The Session screen's inspector: the column and its cards, offscreen, and a
# live session with the inspector open on a private Xvfb.
quorvel_add_test(NAME test_inspector
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_inspector.cpp ${CMAKE_CURRENT_LIST_DIR}/InspectorTestSupport.h
    ${CMAKE_CURRENT_LIST_DIR}/ScreenTestSupport.h ${PROJECT_SOURCE_DIR}/tests/session/FakeCaptureService.h
  LIBS quorvel_screen quorvel_test_models LABELS screen ui TIMEOUT 180)
quorvel_add_test(NAME test_inspector_x11
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_inspector_x11.cpp ${CMAKE_CURRENT_LIST_DIR}/ScreenTestSupport.h
  LIBS quorvel_screen quorvel_test_models LABELS screen ui x11 TIMEOUT 240)
