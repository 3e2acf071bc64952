# Cross-build for 32-bit Windows with Debian's mingw-w64:
#   cmake -S . -B build-windows/i686 -DCMAKE_TOOLCHAIN_FILE=$PWD/windows/mingw-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
# The project's CMakeLists.txt gives every 32-bit x86 build SSE2 arithmetic.
