# A 32-bit x86 Linux build on an x86-64 Debian machine (g++-multilib, and the
# i386 packages of zlib1g-dev, libzstd-dev and libgtest-dev), its programs and
# tests run by qemu-i386 (qemu-user) where the kernel runs no 32-bit program:
#   cmake -S . -B build-linux32 -DCMAKE_TOOLCHAIN_FILE=$PWD/linux32/i686-linux.cmake
# The project's CMakeLists.txt gives every 32-bit x86 build SSE2 arithmetic
# (-msse2 -mfpmath=sse).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
# The libraries of Debian's i386 packages.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
# ctest runs the test programs, and test discovery lists their tests, through
# the emulator.
find_program(QEMU_I386 qemu-i386 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_I386})
