# cmake -DSOURCE=<tesseract build folder> -DDESTINATION=<cache entry> -P TesseractCache.cmake
# Installs the built library into a fresh folder beside DESTINATION and renames
# it into place, so DESTINATION exists only once it is complete. When another
# build got there first, its copy is kept and this one removed.
if(EXISTS "${DESTINATION}")
  return()
endif()
get_filename_component(_parent "${DESTINATION}" DIRECTORY)
file(MAKE_DIRECTORY "${_parent}")
string(RANDOM LENGTH 12 _suffix)
set(_staging "${DESTINATION}.partial-${_suffix}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${SOURCE}" --prefix "${_staging}"
  RESULT_VARIABLE _result OUTPUT_QUIET)
if(NOT _result EQUAL 0)
  file(REMOVE_RECURSE "${_staging}")
  message(WARNING "Tesseract was not kept in the cache: installing into ${_staging} failed")
  return()
endif()
file(RENAME "${_staging}" "${DESTINATION}" RESULT _renamed)
if(NOT _renamed STREQUAL "0")
  file(REMOVE_RECURSE "${_staging}")
endif()
