# The region overlay during a pointer drag: GUI-thread work per 60 Hz move.
quorvel_add_benchmark(NAME overlay_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/overlay_bench.cpp
  LIBS quorvel_screen)
