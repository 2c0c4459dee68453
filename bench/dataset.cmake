# A 9-seat dataset snapshot with card crops: wall time and the GUI thread's
# longest stall while it is saved (target: under 16 ms).
quorvel_add_benchmark(NAME dataset_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/dataset_bench.cpp
  LIBS quorvel_services Qt6::Gui)
target_include_directories(dataset_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
