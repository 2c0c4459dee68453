# Trained models: strategy advice per call, classifier per card crop, detector per
# region, installing each into its slot through the checker process.
quorvel_add_benchmark(NAME models_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/models_bench.cpp
  LIBS quorvel_services quorvel_test_models Qt6::Gui)
