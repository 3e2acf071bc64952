#!/usr/bin/env bash
# Cross-builds weighted_ld.exe for 32-bit (i686) and 64-bit (x86-64) Windows
# from the same sources, into build-windows/i686 and build-windows/x86-64.
#
#   windows/build.sh
#
# Needs cmake, g++-mingw-w64-i686 and g++-mingw-w64-x86-64. Debian has no
# libzstd for these targets: weighted_ld_prepare.exe is built without it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

for arch in i686 x86-64; do
  cmake -S "$root" -B "$root/build-windows/$arch" -DCMAKE_TOOLCHAIN_FILE="$root/windows/mingw-${arch/-/_}.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DWEIGHTED_LD_TESTS=OFF -DWEIGHTED_LD_PREPARE_ZSTD=OFF >/dev/null
  cmake --build "$root/build-windows/$arch" -j2 >/dev/null
done
