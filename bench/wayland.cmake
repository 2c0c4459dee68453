# Wayland capture at 30 fps in a private headless Wayland session: frames per
# second and CPU of the capture path, GUI stalls while a cast starts and stops.
quorvel_add_benchmark(NAME wayland_capture_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/wayland_capture_bench.cpp
  LIBS quorvel_services quorvel_wayland_test_support)
