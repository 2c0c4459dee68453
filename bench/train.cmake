# Training the card models from rendered tables and reading unseen ones with
# them (tests/train's tools and quorvel-train); minutes of CPU, never in CI.
add_executable(train_models_bench ${CMAKE_CURRENT_LIST_DIR}/train_models_bench.cpp)
target_link_libraries(train_models_bench PRIVATE quorvel_table_renderer Qt6::Gui)
target_compile_options(train_models_bench PRIVATE -Wall -Wextra)
target_compile_definitions(train_models_bench PRIVATE
  QUORVEL_TRAIN_TOOLS="${PROJECT_BINARY_DIR}/tests/train"
  QUORVEL_TRAIN="${PROJECT_BINARY_DIR}/src/app/quorvel-train")
add_dependencies(train_models_bench make_training_set install_model read_tables quorvel-train)
