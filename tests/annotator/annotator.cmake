# The Annotator's logic without widgets: manifest files, card labels and lists,
# the controller's state, navigation and file work.
quorvel_add_test(NAME test_annotator_files
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_annotator_files.cpp ${CMAKE_CURRENT_LIST_DIR}/AnnotatorFixtures.h
  LIBS quorvel_annotator LABELS annotator)
quorvel_add_test(NAME test_annotator_cards SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_annotator_cards.cpp
  LIBS quorvel_annotator LABELS annotator)
quorvel_add_test(NAME test_annotator_boxes
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_annotator_boxes.cpp ${CMAKE_CURRENT_LIST_DIR}/AnnotatorFixtures.h
  LIBS quorvel_annotator LABELS annotator)
quorvel_add_test(NAME test_annotator_state
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_annotator_state.cpp ${CMAKE_CURRENT_LIST_DIR}/AnnotatorFixtures.h
  LIBS quorvel_annotator LABELS annotator)
# The Annotator tab with its real widgets, offscreen.
quorvel_add_test(NAME test_annotator_view
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_annotator_view.cpp ${CMAKE_CURRENT_LIST_DIR}/AnnotatorFixtures.h
  LIBS quorvel_annotator_views LABELS annotator ui TIMEOUT 120)
quorvel_add_test(NAME test_annotator_canvas
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_annotator_canvas.cpp ${CMAKE_CURRENT_LIST_DIR}/AnnotatorFixtures.h
  LIBS quorvel_annotator_views LABELS annotator ui TIMEOUT 120)
# The Annotator tab inside the main window at 1100 × 800, dark palette; saves
# pictures of each state to /tmp/quorvel-shots/annotator/.
quorvel_add_test(NAME test_annotator_screens
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_annotator_screens.cpp ${CMAKE_CURRENT_LIST_DIR}/AnnotatorFixtures.h
  LIBS quorvel_shell_views LABELS annotator ui TIMEOUT 120)
