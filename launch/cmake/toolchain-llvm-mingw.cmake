# Cross-build for Windows with the LLVM MinGW-w64 toolchain that cmake/llvm_mingw.sh makes (clang,
# lld, libc++, the universal CRT), for x64 or ARM64:
#
#   cmake -S launch -B launch/build-win32-arm64 --toolchain launch/cmake/toolchain-llvm-mingw.cmake \
#     -DLAUNCH_LLVM_MINGW=<toolchain folder> -DLAUNCH_WINDOWS_ARCH=aarch64     (or x86_64)
set(LAUNCH_LLVM_MINGW "${LAUNCH_LLVM_MINGW}" CACHE PATH "LLVM MinGW-w64 toolchain (cmake/llvm_mingw.sh)")
set(LAUNCH_WINDOWS_ARCH "${LAUNCH_WINDOWS_ARCH}" CACHE STRING "Windows architecture: x86_64 or aarch64")
# The compiler checks read this file again in a project of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LAUNCH_LLVM_MINGW LAUNCH_WINDOWS_ARCH)

if(NOT EXISTS "${LAUNCH_LLVM_MINGW}/.complete")
  message(FATAL_ERROR "LAUNCH_LLVM_MINGW names no complete toolchain: '${LAUNCH_LLVM_MINGW}' "
                      "(make one with cmake/llvm_mingw.sh build CACHE)")
endif()
if(LAUNCH_WINDOWS_ARCH STREQUAL "x86_64")
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
elseif(LAUNCH_WINDOWS_ARCH STREQUAL "aarch64")
  set(CMAKE_SYSTEM_PROCESSOR ARM64)
else()
  message(FATAL_ERROR "LAUNCH_WINDOWS_ARCH is x86_64 or aarch64, not '${LAUNCH_WINDOWS_ARCH}'")
endif()
set(CMAKE_SYSTEM_NAME Windows)

set(triple "${LAUNCH_WINDOWS_ARCH}-w64-mingw32")
set(bin "${LAUNCH_LLVM_MINGW}/bin/${triple}")
set(CMAKE_C_COMPILER "${bin}-clang")
set(CMAKE_CXX_COMPILER "${bin}-clang++")
set(CMAKE_RC_COMPILER "${bin}-windres")
set(CMAKE_AR "${bin}-ar" CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB "${bin}-ranlib" CACHE FILEPATH "Archive indexer")
set(CMAKE_DLLTOOL "${bin}-dlltool")
set(CMAKE_NM "${bin}-nm")
set(CMAKE_READOBJ "${bin}-readobj")

set(CMAKE_FIND_ROOT_PATH "${LAUNCH_LLVM_MINGW}/${triple}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
