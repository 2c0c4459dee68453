# Live export payload per post and preset listing per refresh (both on the main thread).
quorvel_add_benchmark(NAME export_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/export_bench.cpp LIBS quorvel_services)
