quorvel_add_test(NAME test_ocr SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_ocr.cpp
  LIBS quorvel_recognition quorvel_table_renderer Qt6::Gui LABELS recognition ocr TIMEOUT 120)
