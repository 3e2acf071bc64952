#!/usr/bin/env bash
# Builds the Windows zip, build-windows/weighted_ld-VERSION-windows.zip: the
# 64-bit and the 32-bit programs (every .exe that the two cross-builds
# install), the README, LICENSE and the example data.
#
#   windows/package.sh
#
# Needs what windows/build.sh needs; cmake writes the zip.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/windows/build.sh"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build-windows/x86-64/CMakeCache.txt")
name=weighted_ld-$version-windows
stage=$root/build-windows/$name
rm -rf "$stage" "$stage.zip"
mkdir -p "$stage/64-bit" "$stage/32-bit" "$stage/examples"
# install_programs ARCH FOLDER: every program the ARCH build installs, stripped.
install_programs() {
  cmake --install "$root/build-windows/$1" --prefix "$stage/install" --strip >/dev/null
  mv "$stage"/install/bin/*.exe "$stage/$2/"
  rm -rf "$stage/install"
}
install_programs x86-64 64-bit
install_programs i686 32-bit
cp "$root/README.md" "$root/LICENSE" "$stage/"
for file in chr9_raw_processed.txt chr9_gene_processed.txt chr9_LD_unweighted.txt chr9_LD_processed.expected.txt; do
  cp "$root/examples/$file" "$stage/examples/"
done
(cd "$root/build-windows" && cmake -E tar cf "$name.zip" --format=zip "$name")
echo "$stage.zip"
