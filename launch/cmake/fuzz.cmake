# Fuzz targets (fuzz/<name>_fuzzer.cc, each an LLVMFuzzerTestOneInput) and their corpora:
# committed seeds in fuzz/corpus/<name>/, and every input that once failed in
# fuzz/corpus/regression/<name>/.
#
# LAUNCH_FUZZ=ON (clang): each target links libFuzzer, and the test fuzz.<name> fuzzes it for
# LAUNCH_FUZZ_SECONDS, starting from the seeds and the regression inputs and keeping what it
# finds in a working corpus of the build. A crash, a sanitizer report or a failed check fails the
# test; libFuzzer saves the input under fuzz-artifacts/<name>/ in the build.
# Other builds with tests: each target links the replay driver, and the test
# <prefix>fuzz-replay.<name> runs it over the seeds and the regression inputs.
if(WIN32)
  return()  # the open recorder and the replays need a POSIX C library
endif()

set(LAUNCH_FUZZERS hunspell_tokenizer utf_conversion set_dictionary dictionary_encoding)
set(fuzz_source_dir "${CMAKE_CURRENT_SOURCE_DIR}/fuzz")
set(fuzz_sources_set_dictionary "${fuzz_source_dir}/open_recorder.cc")
# Longest input per target: words past the 255-byte word buffer, paths of a few hundred bytes.
set(fuzz_max_len_hunspell_tokenizer 2048)
set(fuzz_max_len_utf_conversion 1024)
set(fuzz_max_len_set_dictionary 320)
set(fuzz_max_len_dictionary_encoding 1024)

# The input directories of a target: its seeds, then its regression inputs when it has any.
function(launch_fuzz_inputs name out)
  set(inputs "${fuzz_source_dir}/corpus/${name}")
  if(EXISTS "${fuzz_source_dir}/corpus/regression/${name}")
    list(APPEND inputs "${fuzz_source_dir}/corpus/regression/${name}")
  endif()
  set(${out} "${inputs}" PARENT_SCOPE)
endfunction()

function(launch_fuzz_target target name)
  target_sources(${target} PRIVATE "${fuzz_source_dir}/${name}_fuzzer.cc"
    ${fuzz_sources_${name}})
  target_include_directories(${target} PRIVATE "${fuzz_source_dir}")
  target_link_libraries(${target} PRIVATE launch_core ${CMAKE_DL_LIBS})
  target_compile_options(${target} PRIVATE ${LAUNCH_WARNINGS})
  target_compile_definitions(${target} PRIVATE
    LAUNCH_FIXTURES_DIR="${CMAKE_CURRENT_SOURCE_DIR}/test/fixtures")
endfunction()

if(LAUNCH_FUZZ)
  set(LAUNCH_FUZZ_SECONDS 60 CACHE STRING "Seconds each fuzz test fuzzes its target")
  enable_testing()
  add_custom_target(launch_fuzzers)
  foreach(name IN LISTS LAUNCH_FUZZERS)
    add_executable(${name}_fuzzer)
    launch_fuzz_target(${name}_fuzzer ${name})
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    add_dependencies(launch_fuzzers ${name}_fuzzer)

    set(work "${CMAKE_BINARY_DIR}/fuzz-corpus/${name}")
    set(artifacts "${CMAKE_BINARY_DIR}/fuzz-artifacts/${name}")
    file(MAKE_DIRECTORY "${work}" "${artifacts}")
    launch_fuzz_inputs(${name} inputs)
    add_test(NAME fuzz.${name}
      COMMAND ${name}_fuzzer -max_total_time=${LAUNCH_FUZZ_SECONDS}
        -max_len=${fuzz_max_len_${name}} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        "-artifact_prefix=${artifacts}/" "${work}" ${inputs})
    math(EXPR timeout "${LAUNCH_FUZZ_SECONDS} * 2 + 120")
    # The longest tests: a high cost makes ctest start them first.
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT ${timeout} COST 10000)
  endforeach()
elseif(LAUNCH_TESTS)
  foreach(name IN LISTS LAUNCH_FUZZERS)
    add_executable(${name}_replay "${fuzz_source_dir}/replay_main.cc")
    launch_fuzz_target(${name}_replay ${name})
    launch_fuzz_inputs(${name} inputs)
    set(test "${LAUNCH_TEST_PREFIX}fuzz-replay.${name}")
    add_test(NAME "${test}" COMMAND ${name}_replay ${inputs})
    set_tests_properties("${test}" PROPERTIES LABELS "${LAUNCH_TEST_PREFIX}fuzz-replay")
  endforeach()
endif()
