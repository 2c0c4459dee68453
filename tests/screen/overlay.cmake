# Region editing on the Session screen (preview, region settings card, layout
# panel, presets).
quorvel_add_test(NAME test_overlay_session
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_overlay_session.cpp ${CMAKE_CURRENT_LIST_DIR}/ScreenTestSupport.h
    ${PROJECT_SOURCE_DIR}/tests/session/FakeCaptureService.h
  LIBS quorvel_screen LABELS screen ui TIMEOUT 120)
