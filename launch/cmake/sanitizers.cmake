# AddressSanitizer and UndefinedBehaviorSanitizer over every target (LAUNCH_SANITIZE=ON, clang).
#
# The module links the shared ASan runtime (-shared-libasan), so that it can be loaded into the
# machine's node with that runtime preloaded. Every test of such a build runs through the
# generated launcher `sanitized-run` (the emulator of the build's executables and the node that
# runs the JS tests): it preloads the runtime, sets the sanitizer options for the process and its
# children, collects their reports in a directory of its own and fails when any process wrote one.
#
# A fuzzing build (LAUNCH_FUZZ=ON, clang, see fuzz.cmake) has the same sanitizers, with the
# static runtime its fuzzers link, and libFuzzer's coverage instrumentation in all of its code.
option(LAUNCH_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer (clang)" OFF)
option(LAUNCH_FUZZ "Build the libFuzzer fuzzers and fuzz in the tests (clang, with sanitizers)" OFF)
if(NOT LAUNCH_SANITIZE AND NOT LAUNCH_FUZZ)
  return()
endif()
if(LAUNCH_SANITIZE AND LAUNCH_FUZZ)
  message(FATAL_ERROR "LAUNCH_SANITIZE and LAUNCH_FUZZ are separate builds")
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT CMAKE_C_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "Sanitizer and fuzzing builds need clang for C and C++")
endif()

set(LAUNCH_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined)
add_compile_options(${LAUNCH_SANITIZER_FLAGS} -fno-omit-frame-pointer -g)
# Bounds checks of the standard library's containers and strings, where ASan cannot see them.
add_compile_definitions(_GLIBCXX_ASSERTIONS)
if(LAUNCH_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(${LAUNCH_SANITIZER_FLAGS})
  return()
endif()

execute_process(
  COMMAND "${CMAKE_CXX_COMPILER}" "-print-file-name=libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so"
  OUTPUT_VARIABLE LAUNCH_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT IS_ABSOLUTE "${LAUNCH_ASAN_RUNTIME}" OR NOT EXISTS "${LAUNCH_ASAN_RUNTIME}")
  message(FATAL_ERROR "No shared ASan runtime for ${CMAKE_CXX_COMPILER} (Debian libclang-rt-dev)")
endif()
get_filename_component(asan_runtime_dir "${LAUNCH_ASAN_RUNTIME}" DIRECTORY)
add_link_options(${LAUNCH_SANITIZER_FLAGS} -shared-libasan "LINKER:-rpath,${asan_runtime_dir}")

set(LAUNCH_LSAN_SUPPRESSIONS "${CMAKE_CURRENT_SOURCE_DIR}/test/suppressions/lsan.supp")
find_program(LAUNCH_NODE_BINARY node REQUIRED)
set(LAUNCH_SANITIZED_RUN "${CMAKE_BINARY_DIR}/sanitized-run")
configure_file("${CMAKE_CURRENT_LIST_DIR}/sanitized-run.in" "${LAUNCH_SANITIZED_RUN}"
  @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/sanitized-node"
  CONTENT "#!/bin/sh\n# Generated: node with this build's sanitizer runtime and options.\nexec \"${LAUNCH_SANITIZED_RUN}\" \"${LAUNCH_NODE_BINARY}\" \"$@\"\n"
  @ONLY)
file(CHMOD "${CMAKE_BINARY_DIR}/sanitized-node" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Read by tests.cmake (and fuzz.cmake): every executable of this build runs through the launcher,
# the JS tests run with the sanitized node, and the tests are named apart from the plain build's.
set(CMAKE_CROSSCOMPILING_EMULATOR "${LAUNCH_SANITIZED_RUN}")
set(NODE_EXECUTABLE "${CMAKE_BINARY_DIR}/sanitized-node")
set(LAUNCH_TEST_PREFIX "asan.")
