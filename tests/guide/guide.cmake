quorvel_add_test(NAME test_guide_content
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_guide_content.cpp
  LIBS quorvel_guide quorvel_recognition LABELS guide)
quorvel_add_test(NAME test_guide_view
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_guide_view.cpp
  LIBS quorvel_guide_views quorvel_shell_views LABELS guide ui)
target_compile_definitions(test_guide_content PRIVATE QUORVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
