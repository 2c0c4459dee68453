# The coordinator under a region drag while capturing (GUI-thread stall, engine
# rebuilds), and its per-result and per-request costs.
quorvel_add_benchmark(NAME coordinator_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/coordinator_bench.cpp
  LIBS quorvel_session)
