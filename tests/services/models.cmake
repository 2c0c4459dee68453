# The model slot manager: install, load, description and hashing, with models
# built at test time (the support library is defined in tests/recognition/models.cmake).
quorvel_add_test(NAME test_models_manager SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_models_manager.cpp
  LIBS quorvel_services quorvel_test_models LABELS services models)
