# Live export, region presets and CPU monitor.
foreach(_name test_live_export test_roi_presets test_cpu_monitor)
  quorvel_add_test(NAME ${_name}
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/${_name}.cpp ${CMAKE_CURRENT_LIST_DIR}/RecordingHttpServer.h
    LIBS quorvel_services LABELS services)
endforeach()
