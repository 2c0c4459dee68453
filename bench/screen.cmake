# The Session screen: storing a flushed batch into a full log, and the tile
# refresh's allocations once the tiles exist.
quorvel_add_benchmark(NAME screen_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/screen_bench.cpp
  LIBS quorvel_screen)
# The Session screen appearing with four models of realistic size: the longest
# GUI-thread stall while they load on the model worker.
quorvel_add_benchmark(NAME session_appear_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/session_appear_bench.cpp
  LIBS quorvel_screen quorvel_test_models)
