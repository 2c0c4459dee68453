# Whole-frame live recognition: the frame-rate benchmark and the command-line
# reader (recognize_frame FRAME.png [REGIONS.json] [--models DIR]).
quorvel_add_benchmark(NAME recognize_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/recognize_bench.cpp
  LIBS quorvel_recognition Qt6::Gui)
add_executable(recognize_frame ${CMAKE_CURRENT_LIST_DIR}/recognize_frame.cpp)
target_link_libraries(recognize_frame PRIVATE quorvel_recognition Qt6::Gui)
target_compile_options(recognize_frame PRIVATE -Wall -Wextra)

# Per-field accuracy and frame rate over rendered tables (tests/tables).
quorvel_add_benchmark(NAME recognition_accuracy SOURCES ${CMAKE_CURRENT_LIST_DIR}/recognition_accuracy.cpp
  LIBS quorvel_recognition quorvel_table_renderer Qt6::Gui)
