quorvel_add_test(NAME test_converter
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_converter.cpp ${CMAKE_CURRENT_LIST_DIR}/DatasetToolsFixtures.h
  LIBS quorvel_datasettools LABELS datasettools)
target_compile_definitions(test_converter PRIVATE QUORVEL_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
quorvel_add_test(NAME test_converter_view
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_converter_view.cpp ${CMAKE_CURRENT_LIST_DIR}/DatasetToolsFixtures.h
    ${CMAKE_CURRENT_LIST_DIR}/ToolScreenTestSupport.h
  LIBS quorvel_datasettools_views quorvel_shell_views LABELS datasettools ui)
target_compile_definitions(test_converter_view PRIVATE QUORVEL_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
quorvel_add_test(NAME test_combiner
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_combiner.cpp ${CMAKE_CURRENT_LIST_DIR}/DatasetToolsFixtures.h
  LIBS quorvel_datasettools LABELS datasettools)
target_compile_definitions(test_combiner PRIVATE QUORVEL_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
quorvel_add_test(NAME test_combiner_view
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_combiner_view.cpp ${CMAKE_CURRENT_LIST_DIR}/DatasetToolsFixtures.h
    ${CMAKE_CURRENT_LIST_DIR}/ToolScreenTestSupport.h
  LIBS quorvel_datasettools_views quorvel_shell_views LABELS datasettools ui)
target_compile_definitions(test_combiner_view PRIVATE QUORVEL_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
quorvel_add_test(NAME test_batch_tools
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_batch_tools.cpp ${CMAKE_CURRENT_LIST_DIR}/DatasetToolsFixtures.h
  LIBS quorvel_datasettools LABELS datasettools annotator)
target_compile_definitions(test_batch_tools PRIVATE QUORVEL_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
quorvel_add_test(NAME test_batch_tools_panel
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_batch_tools_panel.cpp ${CMAKE_CURRENT_LIST_DIR}/ToolScreenTestSupport.h
  LIBS quorvel_datasettools_views quorvel_shell_views LABELS datasettools annotator ui)
quorvel_add_test(NAME test_tool_worker
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_tool_worker.cpp
  LIBS quorvel_datasettools LABELS datasettools)
