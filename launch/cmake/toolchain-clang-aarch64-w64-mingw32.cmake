# Compile-only check for Windows ARM64 (the product's target) with clang, against the MinGW-w64
# SDK headers. There is no ARM64 MinGW runtime or C++ library on this machine, so nothing is
# linked: use it with -DLAUNCH_COMPILE_ONLY=ON.
#
# The C++ library headers are the x86_64 MinGW-w64 libstdc++ headers: their configuration
# (bits/c++config.h) describes a 64-bit LLP64 Windows target with posix threads, which holds for
# ARM64 as well, and the few x86-only features it names are guarded by the compiler's own macros.
#
#   cmake -S launch -B launch/build-win32-arm64 -DLAUNCH_COMPILE_ONLY=ON \
#     --toolchain launch/cmake/toolchain-clang-aarch64-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64)

set(LAUNCH_TARGET_TRIPLE aarch64-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${LAUNCH_TARGET_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${LAUNCH_TARGET_TRIPLE})
set(CMAKE_AR llvm-ar CACHE FILEPATH "Archiver")
# The compiler checks build a static library instead of a program: nothing can link here.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(LAUNCH_MINGW_HEADERS /usr/share/mingw-w64/include CACHE PATH "MinGW-w64 SDK headers")
if(NOT LAUNCH_LIBSTDCXX_HEADERS)
  execute_process(COMMAND x86_64-w64-mingw32-g++-posix -print-file-name=include/c++
    OUTPUT_VARIABLE headers OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(LAUNCH_LIBSTDCXX_HEADERS "${headers}" CACHE PATH "libstdc++ headers (MinGW-w64)")
endif()
if(NOT IS_DIRECTORY "${LAUNCH_LIBSTDCXX_HEADERS}")
  message(FATAL_ERROR "No MinGW-w64 libstdc++ headers (Debian g++-mingw-w64-x86-64-posix)")
endif()

# In this order: the C++ headers reach the C headers with #include_next.
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
  ${LAUNCH_LIBSTDCXX_HEADERS}
  ${LAUNCH_LIBSTDCXX_HEADERS}/x86_64-w64-mingw32
  ${LAUNCH_LIBSTDCXX_HEADERS}/backward
  ${LAUNCH_MINGW_HEADERS})
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES ${LAUNCH_MINGW_HEADERS})

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
