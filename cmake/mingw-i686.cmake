# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build of the 32-bit Windows program with Debian's i686-w64-mingw32
# toolchain. Executables run through Wine, so CTest runs the tests as Windows
# programs.
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(SYLMOR_MINGW_TRIPLE i686-w64-mingw32)
# The POSIX thread model: GoogleTest needs std::mutex, which the win32 model
# of this GCC lacks.
set(CMAKE_C_COMPILER ${SYLMOR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SYLMOR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SYLMOR_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${SYLMOR_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${SYLMOR_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

# SSE2 doubles instead of x87 extended precision, so that the tables come out
# bit for bit as on the 64-bit Linux build.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
# One file to copy: no libgcc, libstdc++ or winpthread DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Libraries built for this target (GoogleTest) are installed under one of these.
set(CMAKE_FIND_ROOT_PATH /usr/${SYLMOR_MINGW_TRIPLE} ${SYLMOR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine quietly, without offering to install Mono or Gecko into a new prefix.
find_program(SYLMOR_WINE NAMES wine wine-stable)
if(SYLMOR_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        env WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= ${SYLMOR_WINE})
endif()

# Nothing of the Linux desktop side exists for this target: no Qt, no
# libsndfile for sylmor-render, no Google Benchmark.
set(SYLMOR_BUILD_TOOLS OFF CACHE BOOL "Build sylmor-render (needs libsndfile)")
set(SYLMOR_BUILD_BENCH OFF CACHE BOOL "Build the benchmarks")
set(SYLMOR_SANITIZE OFF CACHE BOOL "Address and undefined-behaviour sanitizers")
