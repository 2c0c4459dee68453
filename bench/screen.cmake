# The Session screen: storing a flushed batch into a full log, the tile
# refresh's allocations once the tiles exist, and the GUI thread's longest stall
# while the screen appears with four models of realistic size.
quorvel_add_benchmark(NAME screen_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/screen_bench.cpp
  LIBS quorvel_screen quorvel_test_models)
