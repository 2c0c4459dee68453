# libFuzzer executables, one per target: fuzz_<name> (see tools/fuzz). The
# whole fuzz build is compiled with -fsanitize=fuzzer-no-link,address,undefined
# (CMakeLists.txt); only these link libFuzzer's driver.
set(_quorvel_fuzz_functions
  manifest:manifest createml_annotations:createMLAnnotations preset:preset region_config:regionConfig model_description:modelDescription
  onnx_precheck:onnxPrecheck xgboost_json:xgboostJson xgboost_ubj:xgboostUbj update_feed:updateFeed
  auth_answer:authAnswer live_export_status:liveExportStatus)
add_custom_target(fuzz_targets)
foreach(_pair ${_quorvel_fuzz_functions})
  string(REPLACE ":" ";" _parts ${_pair})
  list(GET _parts 0 _name)
  list(GET _parts 1 _function)
  add_executable(fuzz_${_name} ${CMAKE_CURRENT_LIST_DIR}/LibFuzzerEntry.cpp)
  target_compile_definitions(fuzz_${_name} PRIVATE QUORVEL_FUZZ_TARGET=${_function})
  target_link_libraries(fuzz_${_name} PRIVATE quorvel_fuzz_targets)
  target_link_options(fuzz_${_name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_targets fuzz_${_name})
endforeach()

# Writes the generated seeds (model files built like the tests build them,
# presets, answers of the fake servers) into a folder per target.
add_executable(fuzz_seeds ${CMAKE_CURRENT_LIST_DIR}/FuzzSeedsMain.cpp)
target_link_libraries(fuzz_seeds PRIVATE quorvel_fuzz_seeds)
target_compile_definitions(fuzz_seeds PRIVATE QUORVEL_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
add_dependencies(fuzz_targets fuzz_seeds)
