# The Converter's card-classifier export over 10,000 card crops (crops per second),
# the Annotator's hash index and region copy over 2,000 manifests (files per
# second), SHA-256 throughput and the export's peak memory over large pictures.
quorvel_add_benchmark(NAME datasettools_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/datasettools_bench.cpp
  LIBS quorvel_datasettools Qt6::Gui)
# The crafted large-picture dataset is the one the Converter's tests use.
target_include_directories(datasettools_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
