# The Annotator's logic without widgets: manifest files, card labels and lists,
# the controller's state, navigation and file work.
quorvel_add_test(NAME test_annotator_files
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_annotator_files.cpp ${CMAKE_CURRENT_LIST_DIR}/AnnotatorFixtures.h
  LIBS quorvel_annotator LABELS annotator)
quorvel_add_test(NAME test_annotator_cards SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_annotator_cards.cpp
  LIBS quorvel_annotator LABELS annotator)
quorvel_add_test(NAME test_annotator_state
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_annotator_state.cpp ${CMAKE_CURRENT_LIST_DIR}/AnnotatorFixtures.h
  LIBS quorvel_annotator LABELS annotator)
# The Annotator tab with its real widgets, offscreen.
quorvel_add_test(NAME test_annotator_view
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_annotator_view.cpp ${CMAKE_CURRENT_LIST_DIR}/AnnotatorFixtures.h
  LIBS quorvel_annotator_views LABELS annotator ui TIMEOUT 120)
