# The Converter's card-classifier export over 10,000 card crops: crops per second.
quorvel_add_benchmark(NAME datasettools_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/datasettools_bench.cpp
  LIBS quorvel_datasettools Qt6::Gui)
