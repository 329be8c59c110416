# Cross-compiling the Windows build (64-bit) with Debian's mingw-w64 (the posix thread model, so
# std::thread and std::mutex work), and running its programs under Wine.
# Use: cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KAVEX_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KAVEX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KAVEX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KAVEX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KAVEX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The GCC runtime, the C++ library and winpthread linked in, so a program runs under Wine without
# DLLs beside it. (This libstdc++ has no <format>.)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian's wine runs 64-bit programs; wine64 itself is not on the PATH there.
find_program(KAVEX_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(KAVEX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KAVEX_WINE})
endif()
