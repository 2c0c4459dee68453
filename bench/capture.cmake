# Screen grab and scale on a private Xvfb: the MIT-SHM path against QScreen::grabWindow.
quorvel_add_benchmark(NAME capture_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/capture_bench.cpp
  LIBS quorvel_services Qt6::Gui)
target_include_directories(capture_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
