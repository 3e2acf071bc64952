# Cross-build for 32-bit Windows with Debian's mingw-w64:
#   cmake -S . -B build-windows/i686 -DCMAKE_TOOLCHAIN_FILE=$PWD/windows/mingw-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# SSE2 arithmetic: every double operation rounds once, to double, as on
# x86-64. The x87 unit would compute in extended precision and round twice.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
