quorvel_add_benchmark(NAME ocr_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ocr_bench.cpp LIBS quorvel_recognition Qt6::Gui)
target_include_directories(ocr_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# Measuring tool for the text pre-processing settings; prints exact-read rates and times.
quorvel_add_benchmark(NAME ocr_tune SOURCES ${CMAKE_CURRENT_LIST_DIR}/ocr_tune.cpp LIBS quorvel_recognition Qt6::Gui)
target_include_directories(ocr_tune PRIVATE ${PROJECT_SOURCE_DIR}/tests)
