# Valgrind memcheck over the whole C++ unit suite (LAUNCH_VALGRIND=ON), as one ctest test of this
# build: any memory error or leak (definite, indirect or possible) fails it. It needs no
# suppressions.
option(LAUNCH_VALGRIND "Run the C++ unit suite under valgrind memcheck as a test" OFF)
if(NOT LAUNCH_VALGRIND OR NOT TARGET launch_unit_tests)
  return()
endif()
if(LAUNCH_SANITIZE)
  message(FATAL_ERROR "LAUNCH_VALGRIND needs a build without sanitizers")
endif()

find_program(LAUNCH_VALGRIND_EXECUTABLE valgrind REQUIRED)
add_test(NAME valgrind.unit_tests
  COMMAND "${LAUNCH_VALGRIND_EXECUTABLE}" --tool=memcheck --error-exitcode=99
    --leak-check=full --show-leak-kinds=definite,indirect,possible
    --errors-for-leak-kinds=definite,indirect,possible
    --track-origins=yes --num-callers=40
    $<TARGET_FILE:launch_unit_tests> --gtest_brief=1)
set_tests_properties(valgrind.unit_tests PROPERTIES LABELS valgrind TIMEOUT 900 COST 1000)
