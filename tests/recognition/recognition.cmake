# Live table recognition, reuse of unchanged regions and snapshot analysis over fake models and rendered frames.
foreach(_name test_table_recognition test_snapshot_analysis test_reading_reuse)
  quorvel_add_test(NAME ${_name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${_name}.cpp
    LIBS quorvel_recognition Qt6::Gui Qt6::Concurrent LABELS recognition TIMEOUT 180)
endforeach()
# The table recognize_bench reads, read once here too: its seats set the stack
# on the name's line, a layout no other test frame draws.
target_include_directories(test_table_recognition PRIVATE ${PROJECT_SOURCE_DIR}/bench)

# The command-line reader (bench/recognize.cmake) run as a process, with model
# files built at test time (quorvel_test_models, tests/recognition/models.cmake).
quorvel_add_test(NAME test_recognize_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_recognize_frame.cpp
  LIBS quorvel_recognition quorvel_test_models Qt6::Gui LABELS recognition TIMEOUT 180)
target_compile_definitions(test_recognize_frame PRIVATE RECOGNIZE_FRAME_PATH="$<TARGET_FILE:recognize_frame>")
add_dependencies(test_recognize_frame recognize_frame)
