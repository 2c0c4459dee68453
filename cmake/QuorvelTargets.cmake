# quorvel_add_library(NAME <target> [SUBDIRS dir ...] [LIBS ...] [EXCLUDE file ...])
#   A library made of every .cpp and .h in the calling folder and in the SUBDIRS
#   named (a subsystem's folders per concern; other subfolders are libraries of
#   their own), less the EXCLUDE files. New files are picked up at build time, so
#   several people can add files to one folder without touching this list.
function(quorvel_add_library)
  cmake_parse_arguments(ARG "" "NAME" "LIBS;EXCLUDE;SUBDIRS" ${ARGN})
  set(_patterns)
  foreach(_dir "" ${ARG_SUBDIRS})
    foreach(_ext cpp h qrc)
      if(_dir STREQUAL "")
        list(APPEND _patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.${_ext})
      else()
        list(APPEND _patterns ${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.${_ext})
      endif()
    endforeach()
  endforeach()
  file(GLOB _sources CONFIGURE_DEPENDS ${_patterns})
  foreach(_excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM _sources ${CMAKE_CURRENT_SOURCE_DIR}/${_excluded})
  endforeach()
  add_library(${ARG_NAME} STATIC ${_sources})
  # AUTOMOC reruns only when a file it already knows changes, so a header added to
  # the folder would be missed by an incremental build (no moc code, link errors).
  # When the folder's file list changes, drop AUTOMOC's stamp to make it rescan.
  set(_list ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_sources.txt)
  set(_previous "")
  if(EXISTS ${_list})
    file(READ ${_list} _previous)
  endif()
  if(NOT _previous STREQUAL _sources)
    file(WRITE ${_list} "${_sources}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_autogen/timestamp)
  endif()
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_LIBS})
  target_compile_options(${ARG_NAME} PRIVATE -Wall -Wextra)
endfunction()

# quorvel_add_test(NAME <name> SOURCES ... [LIBS ...] [LABELS ...] [ENVIRONMENT ...] [TIMEOUT s])
#   One Qt Test executable registered with CTest. Widget tests run offscreen,
#   and every test gets private XDG folders so none reads or writes the user's.
function(quorvel_add_test)
  cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE Qt6::Test ${ARG_LIBS})
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
  set(_home ${CMAKE_CURRENT_BINARY_DIR}/home/${ARG_NAME})
  file(MAKE_DIRECTORY ${_home})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${ARG_NAME} PROPERTIES
    LABELS "${ARG_LABELS}"
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${_home};XDG_DATA_HOME=${_home}/data;XDG_CONFIG_HOME=${_home}/config;XDG_CACHE_HOME=${_home}/cache;XDG_RUNTIME_DIR=${_home}/runtime;${ARG_ENVIRONMENT}")
  file(MAKE_DIRECTORY ${_home}/runtime)
  file(CHMOD ${_home}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# quorvel_add_benchmark(NAME <name> SOURCES ... [LIBS ...])
#   A Google Benchmark executable under bench/; not part of the test suite.
function(quorvel_add_benchmark)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE benchmark::benchmark ${ARG_LIBS})
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
endfunction()

# Includes every <topic>.cmake file of the calling folder, sorted, so each area
# can register its own tests or benchmarks in a file of its own.
macro(quorvel_include_parts)
  file(GLOB _parts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  list(SORT _parts)
  foreach(_part ${_parts})
    include(${_part})
  endforeach()
endmacro()
