# Tesseract 5.3.0, the version Debian 12 ships, built here from Debian's own
# source tarball without OpenMP, as a shared library with link-time
# optimisation.
#
# Debian's libtesseract is built with OpenMP. Recognition runs one engine per
# worker and needs no threads inside it, but even limited to one thread the
# OpenMP runtime sets up a team and waits on a futex for every step of the text
# model (about 10,000 a frame): reading those steps inline costs about a quarter
# less per line. Tesseract's own CMake build leaves OpenMP out by default.
#
# Link-time optimisation matters because the text model's inner loops call
# small functions of other source files (the index arithmetic of its tensors)
# for every element: inlined, a line reads with about 14 % fewer instructions
# and the same result. It is done once, for the shared library, which exports
# only Tesseract's API (so the optimiser may fold everything else); a static
# library would make every program that links it repeat that optimisation.
# Upstream names the library libtesseract.so.5.3.0, so it never stands in for
# (nor is replaced by) Debian's libtesseract.so.5; programs find it through
# their run path.
#
# TESSERACT_IMAGEDATA_AS_PIX keeps each line image that goes to the text model
# as the image itself: by default Tesseract encodes it as a PNG and decodes it
# again before scaling it, which costs about 5 % of every line's reading and
# changes nothing (PNG is lossless).
#
# The source is Debian's own: `apt-get source --download-only` fetches the
# tesseract 5.3.0-2 source package and checks it against the archive's signed
# index (tools/install-deps enables the source entries that needs), and the
# tarball is checked once more against the SHA-256 that index gives for
# tesseract_5.3.0.orig.tar.gz. QUORVEL_TESSERACT_TARBALL points at a local
# copy for builds without network; it is checked the same way. The English
# model still comes from Debian's tesseract-ocr-eng package, found here and
# named to each engine.
#
# A built library is kept in a cache outside the build tree
# (QUORVEL_TESSERACT_CACHE, by default ~/.cache/quorvel/tesseract), in a folder
# named after a hash of the source and of everything that shapes the build
# (compiler, flags), so a fresh clone or a new build folder on the same machine
# reuses it instead of fetching and building the source again; empty turns
# the cache off.
include(ExternalProject)

set(QUORVEL_TESSERACT_SHA256 7e70870f8341e5ea228af2836ce79a36eefa11b01b56177b4a8997f330c014b8)
set(QUORVEL_TESSERACT_SOURCE_PACKAGE "tesseract=5.3.0-2")
set(QUORVEL_TESSERACT_TARBALL "" CACHE FILEPATH "A local tesseract_5.3.0.orig.tar.gz (checked against its SHA-256)")
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(_quorvel_cache_home "$ENV{XDG_CACHE_HOME}")
else()
  set(_quorvel_cache_home "$ENV{HOME}/.cache")
endif()
set(QUORVEL_TESSERACT_CACHE "${_quorvel_cache_home}/quorvel/tesseract" CACHE PATH
  "Where built Tesseract libraries are kept for other build folders (empty: no cache)")

# Finds the source tarball (a local copy, or apt-get source into the build
# folder) and checks it; only a build that compiles Tesseract needs it.
macro(quorvel_tesseract_source)
  if(QUORVEL_TESSERACT_TARBALL)
    set(_quorvel_tesseract_tarball "${QUORVEL_TESSERACT_TARBALL}")
  else()
    set(_quorvel_tesseract_sources ${CMAKE_BINARY_DIR}/_deps/tesseract-source)
    set(_quorvel_tesseract_tarball ${_quorvel_tesseract_sources}/tesseract_5.3.0.orig.tar.gz)
    if(NOT EXISTS ${_quorvel_tesseract_tarball})
      message(STATUS "Fetching Tesseract's source: apt-get source --download-only ${QUORVEL_TESSERACT_SOURCE_PACKAGE}")
      file(MAKE_DIRECTORY ${_quorvel_tesseract_sources})
      execute_process(
        COMMAND apt-get source --download-only -qq ${QUORVEL_TESSERACT_SOURCE_PACKAGE}
        WORKING_DIRECTORY ${_quorvel_tesseract_sources}
        RESULT_VARIABLE _quorvel_apt_result
        OUTPUT_VARIABLE _quorvel_apt_output
        ERROR_VARIABLE _quorvel_apt_output)
      if(NOT _quorvel_apt_result EQUAL 0 OR NOT EXISTS ${_quorvel_tesseract_tarball})
        message(FATAL_ERROR
          "apt-get source could not fetch ${QUORVEL_TESSERACT_SOURCE_PACKAGE}:\n${_quorvel_apt_output}\n"
          "Run tools/install-deps (it enables Debian's source packages), or build from a local copy "
          "with -DQUORVEL_TESSERACT_TARBALL=tesseract_5.3.0.orig.tar.gz.")
      endif()
    endif()
  endif()
  if(NOT EXISTS "${_quorvel_tesseract_tarball}")
    message(FATAL_ERROR "QUORVEL_TESSERACT_TARBALL: no file at ${_quorvel_tesseract_tarball}")
  endif()
  file(SHA256 "${_quorvel_tesseract_tarball}" _quorvel_tesseract_actual)
  if(NOT _quorvel_tesseract_actual STREQUAL QUORVEL_TESSERACT_SHA256)
    message(FATAL_ERROR "${_quorvel_tesseract_tarball} is not Tesseract 5.3.0's source: its SHA-256 is "
      "${_quorvel_tesseract_actual}, not ${QUORVEL_TESSERACT_SHA256}")
  endif()
endmacro()

# Builds share the machine: the library builds with the same bound as the tree.
set(QUORVEL_TESSERACT_JOBS 4 CACHE STRING "Parallel jobs for building Tesseract")
# Link-time optimisation with GCC, the compiler of every build but the fuzzing
# one (clang), whose speed does not matter; bounded like the build, as GCC would
# otherwise use every core for the library's link.
set(_quorvel_tesseract_lto OFF)
set(_quorvel_tesseract_lto_jobs "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(_quorvel_tesseract_lto ON)
  set(_quorvel_tesseract_lto_jobs -flto=${QUORVEL_TESSERACT_JOBS})
endif()
set(_quorvel_tesseract_args
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_LIBDIR=lib
  -DCMAKE_POSITION_INDEPENDENT_CODE=ON
  -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
  -DCMAKE_CXX_FLAGS=-DTESSERACT_IMAGEDATA_AS_PIX
  -DBUILD_SHARED_LIBS=ON
  -DENABLE_LTO=${_quorvel_tesseract_lto}
  -DOPENMP_BUILD=OFF
  -DBUILD_TRAINING_TOOLS=OFF
  -DBUILD_TESTS=OFF
  -DGRAPHICS_DISABLED=ON
  -DDISABLE_ARCHIVE=ON
  -DDISABLE_CURL=ON
  -DSW_BUILD=OFF
  -DINSTALL_CONFIGS=OFF)

# The cache key: the source, the compiler (its path and version) and every
# argument above. The number of jobs does not change the library.
set(_quorvel_tesseract_key
  "${QUORVEL_TESSERACT_SHA256};${CMAKE_CXX_COMPILER};${CMAKE_CXX_COMPILER_ID};${CMAKE_CXX_COMPILER_VERSION};${_quorvel_tesseract_args}")
string(SHA256 _quorvel_tesseract_key "${_quorvel_tesseract_key}")
string(SUBSTRING ${_quorvel_tesseract_key} 0 16 _quorvel_tesseract_key)
set(_quorvel_tesseract_cached "")
if(QUORVEL_TESSERACT_CACHE)
  set(_quorvel_tesseract_cached ${QUORVEL_TESSERACT_CACHE}/5.3.0-${_quorvel_tesseract_key})
endif()

# A cached library is complete once its folder exists: it is built and
# installed beside it and renamed into place as a whole. A build folder keeps
# the choice it made first: one that built its own library goes on using it,
# or the cache entry its own build wrote would change every include and link
# line at the next configure and rebuild the tree.
if(_quorvel_tesseract_cached AND NOT QUORVEL_TESSERACT_CHOICE STREQUAL "${_quorvel_tesseract_key}:tree"
   AND EXISTS ${_quorvel_tesseract_cached}/lib/libtesseract.so.5.3.0)
  set(QUORVEL_TESSERACT_CHOICE "${_quorvel_tesseract_key}:cache" CACHE INTERNAL "")
  message(STATUS "Tesseract: the library built before, from ${_quorvel_tesseract_cached}")
  set(_quorvel_tesseract_prefix ${_quorvel_tesseract_cached})
  set(QUORVEL_TESSERACT_LIBRARY ${_quorvel_tesseract_prefix}/lib/libtesseract.so.5.3.0)
  add_custom_target(tesseract_external)
else()
  set(QUORVEL_TESSERACT_CHOICE "${_quorvel_tesseract_key}:tree" CACHE INTERNAL "")
  quorvel_tesseract_source()
  set(_quorvel_tesseract_prefix ${CMAKE_BINARY_DIR}/_deps/tesseract)
  set(QUORVEL_TESSERACT_LIBRARY ${_quorvel_tesseract_prefix}/lib/libtesseract.so.5.3.0)
  ExternalProject_Add(tesseract_external
    URL ${_quorvel_tesseract_tarball}
    URL_HASH SHA256=${QUORVEL_TESSERACT_SHA256}
    PREFIX ${CMAKE_BINARY_DIR}/_deps/tesseract-build
    INSTALL_DIR ${_quorvel_tesseract_prefix}
    CMAKE_ARGS
      ${_quorvel_tesseract_args}
      -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
      -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
      -DCMAKE_SHARED_LINKER_FLAGS=${_quorvel_tesseract_lto_jobs}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> -j ${QUORVEL_TESSERACT_JOBS}
    BUILD_BYPRODUCTS ${QUORVEL_TESSERACT_LIBRARY}
    DOWNLOAD_EXTRACT_TIMESTAMP ON
    UPDATE_COMMAND ""
  )
  if(_quorvel_tesseract_cached)
    # A second install into a folder beside the cache entry, renamed into place:
    # a build that stops half-way, or another one racing it, never leaves a
    # partial library where the next configure would take it.
    ExternalProject_Add_Step(tesseract_external cache
      COMMAND ${CMAKE_COMMAND} -DSOURCE=<BINARY_DIR> -DDESTINATION=${_quorvel_tesseract_cached}
              -P ${CMAKE_CURRENT_LIST_DIR}/TesseractCache.cmake
      DEPENDEES install
      COMMENT "Keeping the Tesseract library in ${_quorvel_tesseract_cached}")
  endif()
endif()

# The headers exist only once the library is built; the folder must exist now.
file(MAKE_DIRECTORY ${_quorvel_tesseract_prefix}/include)
pkg_check_modules(LEPTONICA REQUIRED IMPORTED_TARGET lept)
find_package(Threads REQUIRED)
add_library(quorvel_tesseract_library SHARED IMPORTED)
set_target_properties(quorvel_tesseract_library PROPERTIES
  IMPORTED_LOCATION ${QUORVEL_TESSERACT_LIBRARY} IMPORTED_SONAME libtesseract.so.5.3.0)
add_library(quorvel_tesseract INTERFACE)
add_dependencies(quorvel_tesseract tesseract_external)
target_include_directories(quorvel_tesseract SYSTEM INTERFACE ${_quorvel_tesseract_prefix}/include)
target_link_libraries(quorvel_tesseract INTERFACE quorvel_tesseract_library PkgConfig::LEPTONICA Threads::Threads)
add_library(Quorvel::Tesseract ALIAS quorvel_tesseract)

# The English model of Debian's tesseract-ocr-eng, handed to each engine.
find_path(QUORVEL_TESSDATA_DIR eng.traineddata PATHS /usr/share/tesseract-ocr/5/tessdata NO_DEFAULT_PATH REQUIRED)
target_compile_definitions(quorvel_tesseract INTERFACE QUORVEL_TESSDATA_DIR="${QUORVEL_TESSDATA_DIR}")
