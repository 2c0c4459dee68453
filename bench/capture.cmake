# Screen grab and scale on a private Xvfb: the MIT-SHM path against QScreen::grabWindow.
quorvel_add_benchmark(NAME capture_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/capture_bench.cpp
  LIBS quorvel_services Qt6::Gui)
target_include_directories(capture_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# CPU of the whole live road (grab, preview, recognition, log) on a still table
# under a private Xvfb, at default settings.
quorvel_add_benchmark(NAME capture_cpu_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/capture_cpu.cpp
  LIBS quorvel_screen Qt6::Widgets)
target_include_directories(capture_cpu_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
