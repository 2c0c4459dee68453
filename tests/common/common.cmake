quorvel_add_test(NAME test_json SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_json.cpp LIBS quorvel_common LABELS common)
quorvel_add_test(NAME test_numbers SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_numbers.cpp LIBS quorvel_common LABELS common)
quorvel_add_test(NAME test_file_tree SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_file_tree.cpp LIBS quorvel_common LABELS common)
