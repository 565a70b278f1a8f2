# Compiles every source of launch_core and of the module for Windows ARM64 (clang,
# aarch64-w64-mingw32) in BINARY_DIR, links nothing, and checks that each object is ARM64 code.
#
#   cmake -DSOURCE_DIR=launch -DBINARY_DIR=launch/build-win32-arm64 [-DWERROR=ON] -P arm64_compile.cmake
foreach(var IN ITEMS SOURCE_DIR BINARY_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
if(NOT DEFINED WERROR)
  set(WERROR ON)
endif()

execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${BINARY_DIR}"
          "--toolchain=${SOURCE_DIR}/cmake/toolchain-clang-aarch64-w64-mingw32.cmake"
          -DCMAKE_BUILD_TYPE=Release -DLAUNCH_COMPILE_ONLY=ON "-DLAUNCH_WERROR=${WERROR}"
  COMMAND_ERROR_IS_FATAL ANY)
cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BINARY_DIR}" --parallel ${jobs}
  COMMAND_ERROR_IS_FATAL ANY)

find_program(OBJDUMP NAMES llvm-objdump llvm-objdump-14 REQUIRED)
file(GLOB_RECURSE objects "${BINARY_DIR}/CMakeFiles/launch_core.dir/*.obj"
                          "${BINARY_DIR}/CMakeFiles/launch.dir/*.obj")
if(NOT objects)
  message(FATAL_ERROR "No objects in ${BINARY_DIR}")
endif()
foreach(object IN LISTS objects)
  execute_process(COMMAND "${OBJDUMP}" -f "${object}" OUTPUT_VARIABLE header COMMAND_ERROR_IS_FATAL ANY)
  if(NOT header MATCHES "file format coff-arm64")
    message(FATAL_ERROR "Not ARM64 code: ${object}\n${header}")
  endif()
  file(RELATIVE_PATH name "${BINARY_DIR}/CMakeFiles" "${object}")
  message(STATUS "ARM64 object: ${name}")
endforeach()
