foreach(_name test_table_state test_region_config test_manifest)
  quorvel_add_test(NAME ${_name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${_name}.cpp
    LIBS quorvel_recognition LABELS recognition
    ENVIRONMENT "QUORVEL_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures")
endforeach()
