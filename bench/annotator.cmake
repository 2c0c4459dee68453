# The Annotator on a folder of 2,000 manifests: opening it, stepping through it
# and saving, with the GUI thread's longest stall (target: under 16 ms); and
# opening the Tokens layer of a seat with 3,000 tokens (target: under 100 ms).
quorvel_add_benchmark(NAME annotator_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/annotator_bench.cpp
  LIBS quorvel_annotator_views)
target_include_directories(annotator_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
