quorvel_add_test(NAME test_ocr SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_ocr.cpp
  LIBS quorvel_recognition quorvel_table_renderer Qt6::Gui LABELS recognition ocr TIMEOUT 120)

# The Tesseract the readers link is the one built without OpenMP: no reference
# to the OpenMP runtime (GOMP_*) may be left in it, and a reader loads that
# library, not a system libtesseract of the same name.
add_test(NAME tesseract_without_openmp
  COMMAND sh -c "nm -D -u \"$1\" > /dev/null && ! nm -D -u \"$1\" | grep -q GOMP_ && ldd \"$2\" | grep -F \"libtesseract.so.5.3.0 => $1\"" sh
    ${QUORVEL_TESSERACT_LIBRARY} $<TARGET_FILE:test_ocr>)
set_tests_properties(tesseract_without_openmp PROPERTIES LABELS "recognition;ocr")
