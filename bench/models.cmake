# Trained models: strategy advice per call, classifier per card crop, detector per region.
quorvel_add_benchmark(NAME models_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/models_bench.cpp
  LIBS quorvel_recognition quorvel_test_models Qt6::Gui)
