# The Converter's card-classifier export over 10,000 card crops (crops per second),
# the Annotator's hash index and region copy over 2,000 manifests (files per
# second) and SHA-256 throughput.
quorvel_add_benchmark(NAME datasettools_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/datasettools_bench.cpp
  LIBS quorvel_datasettools Qt6::Gui)
