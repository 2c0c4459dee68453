# The Tracker tab over 10,000 sessions: filters and totals (target: under 20 ms),
# rebuilding the six charts (target: under 100 ms), and what one store write costs
# the GUI thread.
quorvel_add_benchmark(NAME tracker_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/tracker_bench.cpp
  LIBS quorvel_tracker_views)
