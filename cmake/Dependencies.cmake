# Every third-party dependency, found once for the whole tree.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Sql Concurrent Charts Svg Test)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(PkgConfig REQUIRED)
# Tesseract, built here without OpenMP (see Tesseract.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/Tesseract.cmake)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb xcb-shm xcb-randr)
find_package(ONNX REQUIRED)
find_package(Protobuf REQUIRED)
find_package(Qt6Keychain REQUIRED)
find_package(benchmark REQUIRED)

# Debian's split OpenCV packages (core, imgproc, dnn) ship no CMake config of
# their own, so the three libraries are wrapped in one imported target here.
find_path(OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
set(_quorvel_opencv_libs)
foreach(_module core imgproc dnn)
  find_library(OPENCV_${_module}_LIBRARY NAMES opencv_${_module} REQUIRED)
  list(APPEND _quorvel_opencv_libs ${OPENCV_${_module}_LIBRARY})
endforeach()
add_library(Quorvel::OpenCV INTERFACE IMPORTED)
set_target_properties(Quorvel::OpenCV PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${OPENCV_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES "${_quorvel_opencv_libs}")

# Debian's XGBoost CMake config names a command-line binary that the -dev package
# does not ship, so the library is found directly.
find_path(XGBOOST_INCLUDE_DIR xgboost/c_api.h REQUIRED)
find_library(XGBOOST_LIBRARY NAMES xgboost REQUIRED)
add_library(Quorvel::XGBoost INTERFACE IMPORTED)
set_target_properties(Quorvel::XGBoost PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${XGBOOST_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES "${XGBOOST_LIBRARY}")
include(${CMAKE_CURRENT_LIST_DIR}/Wayland.cmake)
