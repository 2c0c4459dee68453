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
# The tarball is checked against a pinned SHA-256 before anything in it is
# used; the hash is the one Debian's signed source index gives for
# tesseract_5.3.0.orig.tar.gz (the source of the libtesseract5 5.3.0-2
# package). QUORVEL_TESSERACT_TARBALL points at a local copy for builds without
# network; it is checked the same way. The English model still comes from
# Debian's tesseract-ocr-eng package, found here and named to each engine.
include(ExternalProject)

set(QUORVEL_TESSERACT_SHA256 7e70870f8341e5ea228af2836ce79a36eefa11b01b56177b4a8997f330c014b8)
set(QUORVEL_TESSERACT_TARBALL "" CACHE FILEPATH "A local tesseract_5.3.0.orig.tar.gz (checked against its SHA-256)")
if(QUORVEL_TESSERACT_TARBALL)
  set(_quorvel_tesseract_urls "${QUORVEL_TESSERACT_TARBALL}")
else()
  set(_quorvel_tesseract_urls
    http://deb.debian.org/debian/pool/main/t/tesseract/tesseract_5.3.0.orig.tar.gz
    http://snapshot.debian.org/archive/debian/20250520T000000Z/pool/main/t/tesseract/tesseract_5.3.0.orig.tar.gz)
endif()

set(_quorvel_tesseract_prefix ${CMAKE_BINARY_DIR}/_deps/tesseract)
set(QUORVEL_TESSERACT_LIBRARY ${_quorvel_tesseract_prefix}/lib/libtesseract.so.5.3.0)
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

ExternalProject_Add(tesseract_external
  URL ${_quorvel_tesseract_urls}
  URL_HASH SHA256=${QUORVEL_TESSERACT_SHA256}
  DOWNLOAD_NAME tesseract_5.3.0.orig.tar.gz
  DOWNLOAD_DIR ${CMAKE_BINARY_DIR}/_deps/downloads
  PREFIX ${CMAKE_BINARY_DIR}/_deps/tesseract-build
  INSTALL_DIR ${_quorvel_tesseract_prefix}
  CMAKE_ARGS
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DCMAKE_INSTALL_LIBDIR=lib
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON
    -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
    -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
    -DCMAKE_CXX_FLAGS=-DTESSERACT_IMAGEDATA_AS_PIX
    -DBUILD_SHARED_LIBS=ON
    -DENABLE_LTO=${_quorvel_tesseract_lto}
    -DCMAKE_SHARED_LINKER_FLAGS=${_quorvel_tesseract_lto_jobs}
    -DOPENMP_BUILD=OFF
    -DBUILD_TRAINING_TOOLS=OFF
    -DBUILD_TESTS=OFF
    -DGRAPHICS_DISABLED=ON
    -DDISABLE_ARCHIVE=ON
    -DDISABLE_CURL=ON
    -DSW_BUILD=OFF
    -DINSTALL_CONFIGS=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> -j ${QUORVEL_TESSERACT_JOBS}
  BUILD_BYPRODUCTS ${QUORVEL_TESSERACT_LIBRARY}
  DOWNLOAD_EXTRACT_TIMESTAMP ON
  UPDATE_COMMAND ""
)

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
