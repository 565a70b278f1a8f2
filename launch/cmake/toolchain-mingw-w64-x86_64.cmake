# Cross-build for Windows x64 with Debian's MinGW-w64, against its Windows SDK headers.
# The posix-thread compiler gives the C++ runtime std::thread and std::mutex.
#
#   cmake -S launch -B launch/build-win32-x64 --toolchain launch/cmake/toolchain-mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(LAUNCH_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LAUNCH_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LAUNCH_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${LAUNCH_MINGW_TRIPLE}-windres)
set(CMAKE_DLLTOOL ${LAUNCH_MINGW_TRIPLE}-dlltool)
set(CMAKE_OBJDUMP ${LAUNCH_MINGW_TRIPLE}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${LAUNCH_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
