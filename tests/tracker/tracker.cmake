# The game tracker: its rules without widgets, the tab's state over a real store,
# and the widgets offscreen.
quorvel_add_test(NAME test_tracker_rules
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_tracker_rules.cpp ${CMAKE_CURRENT_LIST_DIR}/TrackerTestSupport.h
  LIBS quorvel_tracker LABELS tracker TIMEOUT 60)
quorvel_add_test(NAME test_tracker_series
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_tracker_series.cpp ${CMAKE_CURRENT_LIST_DIR}/TrackerTestSupport.h
  LIBS quorvel_tracker LABELS tracker TIMEOUT 60)
quorvel_add_test(NAME test_tracker_fields
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_tracker_fields.cpp ${CMAKE_CURRENT_LIST_DIR}/TrackerTestSupport.h
  LIBS quorvel_tracker LABELS tracker TIMEOUT 60)
quorvel_add_test(NAME test_tracker_model
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_tracker_model.cpp ${CMAKE_CURRENT_LIST_DIR}/TrackerTestSupport.h
  LIBS quorvel_tracker Qt6::Sql LABELS tracker store TIMEOUT 60)
quorvel_add_test(NAME test_tracker_views
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_tracker_views.cpp ${CMAKE_CURRENT_LIST_DIR}/TrackerTestSupport.h
  LIBS quorvel_tracker_views Qt6::Sql LABELS tracker ui TIMEOUT 120)
quorvel_add_test(NAME test_tracker_screens
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_tracker_screens.cpp ${CMAKE_CURRENT_LIST_DIR}/TrackerTestSupport.h
  LIBS quorvel_shell_views LABELS tracker ui TIMEOUT 120)
