# Wayland capture in a private headless Wayland session that the tests start:
# sway, PipeWire and WirePlumber, the desktop portal and its wlroots back-end
# (tests/support/WaylandSession), with a full-screen picture to capture.
add_library(quorvel_wayland_test_support STATIC
  ${PROJECT_SOURCE_DIR}/tests/support/WaylandSession.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/WaylandSession.h
  ${PROJECT_SOURCE_DIR}/tests/support/WaylandImageWindow.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/WaylandImageWindow.h)
quorvel_wayland_protocols(TARGET quorvel_wayland_test_support PROTOCOLS stable/xdg-shell/xdg-shell.xml)
target_include_directories(quorvel_wayland_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(quorvel_wayland_test_support PUBLIC Qt6::Gui Qt6::DBus)
# Loaded into the portal's back-end so it casts without a GPU (see the file).
add_library(quorvel_screencopy_preload SHARED ${PROJECT_SOURCE_DIR}/tests/support/ScreencopyDmabufPreload.cpp)
target_link_libraries(quorvel_screencopy_preload PRIVATE PkgConfig::WAYLAND_CLIENT ${CMAKE_DL_LIBS})
# Loaded into the portal, which is not built with the sanitizers: the runtime must not come with it.
if(QUORVEL_SANITIZE OR QUORVEL_FUZZ)
  target_compile_options(quorvel_screencopy_preload PRIVATE -fno-sanitize=all)
  target_link_options(quorvel_screencopy_preload PRIVATE -fno-sanitize=all)
endif()
target_compile_definitions(quorvel_wayland_test_support PRIVATE
  QUORVEL_SCREENCOPY_PRELOAD="$<TARGET_FILE:quorvel_screencopy_preload>")
add_dependencies(quorvel_wayland_test_support quorvel_screencopy_preload)

quorvel_add_test(NAME test_wayland_capture SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_wayland_capture.cpp
  LIBS quorvel_services quorvel_wayland_test_support LABELS services wayland TIMEOUT 300)
