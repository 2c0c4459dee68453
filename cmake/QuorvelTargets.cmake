# A fresh build is mostly the compiler reading the same Qt, OpenCV and JSON
# headers, and making the same template code from them, again for every source
# file. A library's sources are therefore compiled together as one unit (CMake's
# unity build), which does that once a library: the libraries build in about a
# third of the CPU time. Names a source file keeps to itself (static functions,
# anonymous namespaces) must therefore differ between the files of one library;
# with the whole library in one unit, a clash shows in every build at once
# rather than only when a new file moves the border of a batch.
# -DQUORVEL_UNITY_BUILD=OFF compiles file by file: quicker rebuilds after a
# one-file change while working on a library, and a check that each file
# includes what it uses.
option(QUORVEL_UNITY_BUILD "Compile each library's sources as one unit" ON)
set(QUORVEL_UNITY_BATCH_SIZE 0 CACHE STRING "Source files per unit in a unity build (0: the whole library)")

# mold links the hundred-odd test and benchmark programs in a fraction of the
# time GNU ld takes (tools/install-deps installs it).
find_program(QUORVEL_MOLD mold)
if(QUORVEL_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# quorvel_add_library(NAME <target> [SUBDIRS dir ...] [LIBS ...] [EXCLUDE file ...] [NO_MOC])
#   A library made of every .cpp and .h in the calling folder and in the SUBDIRS
#   named (a subsystem's folders per concern; other subfolders are libraries of
#   their own), less the EXCLUDE files. New files are picked up at build time, so
#   several people can add files to one folder without touching this list.
#   NO_MOC: the library declares no QObject, Q_GADGET or Q_NAMESPACE, so moc
#   need not scan it.
function(quorvel_add_library)
  cmake_parse_arguments(ARG "NO_MOC" "NAME" "LIBS;EXCLUDE;SUBDIRS" ${ARGN})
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
  set_target_properties(${ARG_NAME} PROPERTIES
    UNITY_BUILD ${QUORVEL_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${QUORVEL_UNITY_BATCH_SIZE})
  if(ARG_NO_MOC)
    set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC OFF)
  endif()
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

# _quorvel_links(<result> <wanted> <target> ...)
#   TRUE in <result> when one of the targets is <wanted> or links it, directly or
#   through the libraries it links.
function(_quorvel_links result wanted)
  set(_queue ${ARGN})
  set(_seen)
  while(_queue)
    list(POP_FRONT _queue _target)
    if(_target IN_LIST _seen OR NOT TARGET ${_target})
      continue()
    endif()
    list(APPEND _seen ${_target})
    if(_target STREQUAL wanted)
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
    get_target_property(_imported ${_target} IMPORTED)
    if(NOT _imported)
      get_target_property(_libs ${_target} LINK_LIBRARIES)
      if(_libs)
        list(APPEND _queue ${_libs})
      endif()
    endif()
  endwhile()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

# quorvel_add_test(NAME <name> SOURCES ... [LIBS ...] [LABELS ...] [ENVIRONMENT ...] [TIMEOUT s])
#   One Qt Test executable registered with CTest. Widget tests run offscreen,
#   and every test gets private XDG folders so none reads or writes the user's.
#   A test of widgets gets the application's wheel rule (WheelFocusGuard) too.
function(quorvel_add_test)
  cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  _quorvel_links(_widgets quorvel_widgets ${ARG_LIBS})
  if(_widgets)
    target_sources(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/WheelFocusGuardStartup.cpp)
  endif()
  target_link_libraries(${ARG_NAME} PRIVATE Qt6::Test ${ARG_LIBS})
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # A test's own code only drives the libraries (built with the project's
  # optimisation); optimising its long test functions, full of expanded
  # QCOMPARE and QTRY_ macros, costs more compile time than it saves at run time.
  target_compile_options(${ARG_NAME} PRIVATE -O1)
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
  # Benchmarks declare no QObject of their own.
  set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC OFF)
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
