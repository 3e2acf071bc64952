# Cross-build for 32-bit Windows with Debian's mingw-w64:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=windows/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# SSE2 arithmetic: every double operation rounds once, to double, as on
# x86-64. The x87 unit would compute in extended precision and round twice.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
# One .exe that runs alone: the C++ runtime and libgcc linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
