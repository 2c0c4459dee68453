# The session coordinator, its log buffer and publish coalescer, on fakes and a
# hand-driven clock.
quorvel_add_test(NAME test_session_loops SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_session_loops.cpp
  LIBS quorvel_session LABELS session TIMEOUT 60)
quorvel_add_test(NAME test_coordinator
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_coordinator.cpp ${CMAKE_CURRENT_LIST_DIR}/FakeCaptureService.h
  LIBS quorvel_session LABELS session TIMEOUT 60)
