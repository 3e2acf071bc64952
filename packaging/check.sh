#!/usr/bin/env bash
# Checks the installation and the Debian package, from the build in BUILD_DIR
# (default build):
#   1. cmake --install gives the program, its manual page and the README;
#      every installed manual page renders, with no groff warning;
#   2. cpack builds the Debian package in build-package; lintian finds no
#      error in it;
#   3. apt-get installs it; weighted_ld, run from PATH on the example data,
#      writes the expected output; man finds the page; apt-get removes it.
# Run as root on a Debian machine (CI does); it installs and then removes
# the weighted-ld package.
#
#   packaging/check.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
work=$(mktemp -d)
package_installed=no
cleanup() {
  if [ "$package_installed" = yes ]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -q weighted-ld >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "packaging/check.sh: $*" >&2; exit 1; }

echo "-- cmake --install"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/weighted_ld share/man/man1/weighted_ld.1 share/doc/weighted_ld/README.md; do
  [ -f "$work/prefix/$file" ] || fail "cmake --install did not install $file"
done
[ -x "$work/prefix/bin/weighted_ld" ] || fail "bin/weighted_ld is not executable"
(cd "$work/prefix" && find . -type f | sort)
for page in "$work"/prefix/share/man/man1/*.1; do
  warnings=$(groff -ww -z -man "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff warns on $(basename "$page"): $warnings"
  man -l "$page" 2>&1 | grep -q '^NAME' || fail "man -l does not render $(basename "$page")"
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
grep -q "^\.TH .*\"weighted_ld $version\"" "$work/prefix/share/man/man1/weighted_ld.1" ||
  fail "the manual page does not carry version $version"
echo "manual pages render; groff -ww: no warnings; version $version"

echo "-- cpack -G DEB"
cmake -S "$root" -B "$root/build-package" -DCMAKE_BUILD_TYPE=Release -DWEIGHTED_LD_TESTS=OFF >/dev/null
cmake --build "$root/build-package" -j2 >/dev/null
rm -f "$root"/build-package/*.deb
(cd "$root/build-package" && cpack -G DEB >/dev/null)
deb=$(ls "$root"/build-package/*.deb)
echo "$(basename "$deb")"
dpkg-deb --field "$deb" Package Version Section Depends
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package does not carry version $version"
dpkg-deb --contents "$deb" | awk '{ print $6 }'

echo "-- lintian"
# It finds no error or warning. Of its informational tags (lintian -I), the
# build keeps hardening-no-bindnow, hardening-no-fortify-functions and
# binary-has-unneeded-section: the package is built with the project's own
# flags, not Debian's dpkg-buildflags. "running with root privileges is not
# recommended!" is lintian's notice about the user, not a finding.
lintian --fail-on error "$deb" || fail "lintian finds errors in $(basename "$deb")"
echo "lintian: no errors"

echo "-- apt-get install, run from PATH, man, apt-get remove"
# Minimal Debian images tell dpkg to leave manual pages out; let ours in.
DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
  -o "Dpkg::Options::=--path-include=/usr/share/man/man1/weighted_ld*" "$deb" >/dev/null
package_installed=yes
[ "$(command -v weighted_ld)" = /usr/bin/weighted_ld ] || fail "weighted_ld is not on PATH as /usr/bin/weighted_ld"
for file in chr9_raw_processed.txt chr9_gene_processed.txt chr9_LD_unweighted.txt; do
  cp "$root/examples/$file" "$work/"
done
(cd "$work" && weighted_ld) || fail "weighted_ld failed on the example data"
cmp "$work/chr9_LD_processed.txt" "$root/examples/chr9_LD_processed.expected.txt" ||
  fail "weighted_ld from the package writes other output than expected"
echo "weighted_ld from PATH: example output as expected"
man -w weighted_ld || fail "man does not find weighted_ld"
man -P cat weighted_ld 2>/dev/null | grep -q '^NAME' || fail "man weighted_ld does not render"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -q weighted-ld >/dev/null
package_installed=no
[ ! -e /usr/bin/weighted_ld ] || fail "apt-get remove left /usr/bin/weighted_ld"
echo "package installed, checked and removed"
