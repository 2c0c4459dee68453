# The rule-based advice, one recommend() per iteration (target: under 50 µs a call).
quorvel_add_benchmark(NAME advice_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/advice_bench.cpp LIBS quorvel_recognition)
