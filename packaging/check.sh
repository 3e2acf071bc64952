#!/usr/bin/env bash
# Checks the installation from the build in BUILD_DIR (default build):
# cmake --install gives the program, its manual page and the README; every
# installed manual page renders, with no groff warning.
#
#   packaging/check.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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
echo "manual pages render; groff -ww: no warnings"
