# The coordinator's model reload and region editing costs on the GUI thread.
quorvel_add_benchmark(NAME model_reload_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/model_reload_bench.cpp
  LIBS quorvel_session quorvel_test_models)
