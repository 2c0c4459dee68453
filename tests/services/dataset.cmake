# Dataset snapshots and the auto-capture loop. The snapshot tests run fourteen
# hours ahead of UTC, where the day folder (UTC date) and the stamp (local time)
# part ways for most of the day.
quorvel_add_test(NAME test_dataset_service
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dataset_service.cpp
  LIBS quorvel_services quorvel_guide Qt6::Gui LABELS services
  ENVIRONMENT "TZ=<+14>-14;OMP_THREAD_LIMIT=1")
quorvel_add_test(NAME test_auto_capture
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_auto_capture.cpp
  LIBS quorvel_services LABELS services)
