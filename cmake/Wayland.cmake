# Wayland screen capture: the desktop portal over D-Bus, PipeWire for the frames,
# and the Wayland client library for the list of outputs.
find_package(Qt6 6.4 REQUIRED COMPONENTS DBus)
pkg_check_modules(PIPEWIRE REQUIRED IMPORTED_TARGET libpipewire-0.3)
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
if(NOT WAYLAND_SCANNER OR NOT WAYLAND_PROTOCOLS_DIR)
  message(FATAL_ERROR "wayland-scanner and wayland-protocols are needed (tools/install-deps installs them)")
endif()
# wayland-scanner writes C.
enable_language(C)

# quorvel_wayland_protocols(TARGET <target> PROTOCOLS <path below wayland-protocols> ...)
#   Generates the client header and glue code of each protocol and adds them to
#   the target; the header is included as "<protocol>-client-protocol.h".
function(quorvel_wayland_protocols)
  cmake_parse_arguments(ARG "" "TARGET" "PROTOCOLS" ${ARGN})
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}_wayland)
  file(MAKE_DIRECTORY ${_dir})
  foreach(_protocol ${ARG_PROTOCOLS})
    set(_xml ${WAYLAND_PROTOCOLS_DIR}/${_protocol})
    get_filename_component(_name ${_xml} NAME_WE)
    add_custom_command(OUTPUT ${_dir}/${_name}-client-protocol.h
      COMMAND ${WAYLAND_SCANNER} client-header ${_xml} ${_dir}/${_name}-client-protocol.h
      DEPENDS ${_xml} VERBATIM)
    add_custom_command(OUTPUT ${_dir}/${_name}-protocol.c
      COMMAND ${WAYLAND_SCANNER} private-code ${_xml} ${_dir}/${_name}-protocol.c
      DEPENDS ${_xml} VERBATIM)
    target_sources(${ARG_TARGET} PRIVATE ${_dir}/${_name}-client-protocol.h ${_dir}/${_name}-protocol.c)
  endforeach()
  target_include_directories(${ARG_TARGET} PRIVATE ${_dir})
  target_link_libraries(${ARG_TARGET} PRIVATE PkgConfig::WAYLAND_CLIENT)
endfunction()
