# Trained-model tests: ONNX card detector and classifier, XGBoost strategy advice.
# The models are built at test time (tests/support/TestModels), so the test
# targets, and only they, link libonnx's protobuf classes.
if(NOT TARGET quorvel_test_models)
  add_library(quorvel_test_models STATIC
    ${PROJECT_SOURCE_DIR}/tests/support/TestModels.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/TestModels.h)
  target_include_directories(quorvel_test_models PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(quorvel_test_models PUBLIC quorvel_recognition onnx_proto protobuf::libprotobuf Quorvel::XGBoost)
  target_compile_definitions(quorvel_test_models PUBLIC ONNX_NAMESPACE=onnx ONNX_ML=1)
endif()

foreach(_name test_card_models test_strategy_engine)
  quorvel_add_test(NAME ${_name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${_name}.cpp
    LIBS quorvel_recognition quorvel_test_models LABELS recognition models)
endforeach()
