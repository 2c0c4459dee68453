# The Session screen: storing a flushed batch into a full log, and the tile
# refresh's allocations once the tiles exist.
quorvel_add_benchmark(NAME screen_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/screen_bench.cpp
  LIBS quorvel_screen)
