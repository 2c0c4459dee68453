# The coordinator's model slots, snapshots, auto-capture, live export and region
# items, on the fake capture service and a hand-driven clock.
quorvel_add_test(NAME test_model_reload
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_model_reload.cpp ${CMAKE_CURRENT_LIST_DIR}/CoordinatorFixture.h ${CMAKE_CURRENT_LIST_DIR}/FakeCaptureService.h
  LIBS quorvel_session quorvel_test_models LABELS session models TIMEOUT 120)
quorvel_add_test(NAME test_session_side_jobs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_session_side_jobs.cpp ${CMAKE_CURRENT_LIST_DIR}/CoordinatorFixture.h ${CMAKE_CURRENT_LIST_DIR}/FakeCaptureService.h
  LIBS quorvel_session Qt6::Gui LABELS session TIMEOUT 120
  ENVIRONMENT "OMP_THREAD_LIMIT=1")
quorvel_add_test(NAME test_region_items
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_region_items.cpp ${CMAKE_CURRENT_LIST_DIR}/CoordinatorFixture.h ${CMAKE_CURRENT_LIST_DIR}/FakeCaptureService.h
  LIBS quorvel_session LABELS session TIMEOUT 60)
