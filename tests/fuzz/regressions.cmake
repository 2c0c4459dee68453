# Every seed and every input that ever crashed a fuzz target, through that
# target, in the normal build (with the sanitizers in `make test-asan`).
quorvel_add_test(NAME test_fuzz_regressions SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_fuzz_regressions.cpp
  LIBS quorvel_fuzz_targets quorvel_fuzz_seeds LABELS fuzz
  ENVIRONMENT "QUORVEL_FUZZ_INPUTS=${CMAKE_CURRENT_LIST_DIR};QUORVEL_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures")
