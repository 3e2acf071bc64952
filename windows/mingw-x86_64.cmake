# Cross-build for 64-bit Windows with Debian's mingw-w64:
#   cmake -S . -B build-windows/x86-64 -DCMAKE_TOOLCHAIN_FILE=$PWD/windows/mingw-x86_64.cmake
# x86-64 does its double arithmetic with SSE2 already.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
