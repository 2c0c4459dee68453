quorvel_add_test(NAME test_ocr SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_ocr.cpp
  LIBS quorvel_recognition quorvel_table_renderer Qt6::Gui LABELS recognition ocr TIMEOUT 120)

# The Tesseract the readers link is the one built without OpenMP: no reference
# to the OpenMP runtime (GOMP_*) may be left in it.
add_test(NAME tesseract_without_openmp
  COMMAND sh -c "nm -u \"$1\" > /dev/null && ! nm -u \"$1\" | grep -q GOMP_" sh ${QUORVEL_TESSERACT_LIBRARY})
set_tests_properties(tesseract_without_openmp PROPERTIES LABELS "recognition;ocr")
