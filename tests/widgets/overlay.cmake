# The region overlay editor: its geometry and key mapping as tables, and the
# widget driven by pointer and keys.
quorvel_add_test(NAME test_overlay_geometry SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_overlay_geometry.cpp
  LIBS quorvel_widgets LABELS widgets ui TIMEOUT 60)
quorvel_add_test(NAME test_overlay_widget SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_overlay_widget.cpp
  LIBS quorvel_widgets LABELS widgets ui TIMEOUT 60)
