# The fuzz entry functions, built by fuzz/ for the libFuzzer binaries and by
# tests/fuzz_regressions/ for the corpus replay.
set(BDTEVAL_FUZZ_ENTRY_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/model_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ntp_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_input.cpp)

function(bdteval_add_fuzz_entries name)
  add_library(${name} STATIC ${BDTEVAL_FUZZ_ENTRY_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC bdt_input bdt_input_reference ntpread bdt_text
                        PRIVATE bdteval_warnings)
endfunction()
