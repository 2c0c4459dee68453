# The Session screen: pure rules, the section cards and the whole tab, offscreen.
quorvel_add_test(NAME test_screen_logic SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_screen_logic.cpp
  LIBS quorvel_screen LABELS screen ui TIMEOUT 60)
quorvel_add_test(NAME test_screen_cards
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_screen_cards.cpp ${CMAKE_CURRENT_LIST_DIR}/ScreenTestSupport.h
  LIBS quorvel_screen LABELS screen ui TIMEOUT 120)
quorvel_add_test(NAME test_session_screen
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_session_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/ScreenTestSupport.h
    ${PROJECT_SOURCE_DIR}/tests/session/FakeCaptureService.h ${PROJECT_SOURCE_DIR}/tests/support/RealWheel.cpp
  LIBS quorvel_screen LABELS screen ui TIMEOUT 120)
# End to end on a private Xvfb with real capture and text recognition.
quorvel_add_test(NAME test_session_screen_x11
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_session_screen_x11.cpp ${CMAKE_CURRENT_LIST_DIR}/ScreenTestSupport.h
  LIBS quorvel_screen LABELS screen ui x11 TIMEOUT 240)
