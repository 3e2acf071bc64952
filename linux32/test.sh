#!/usr/bin/env bash
# Builds both programs and their tests for 32-bit x86 Linux (-m32 -msse2
# -mfpmath=sse) into build-linux32 and runs the tests under qemu-i386 user-mode
# emulation, so that the 32-bit code (the word-at-a-time and SSE2 paths in
# 32-bit registers, the 32-bit size_t) is tested on a host whose kernel runs
# no 32-bit program. Each test program runs under qemu-i386, and so does each
# program it starts (WEIGHTED_LD_UNDER).
#
#   linux32/test.sh [WHY]
#
# Prints one line, "32-bit: WHY; ... ran under qemu-i386 ...: N passed,
# M failed (...)", after ctest's output if a test failed, and then fails. windows/test.sh runs it where the 32-bit Windows
# cases cannot run under wine, and passes the reason as WHY.
#
# The tests run are the GoogleTest ones of both programs: the unit tests, the
# end-to-end and fault-injection tests of the built programs and the
# reference-model comparison. Left out: the cases that signal the program
# (under qemu they test qemu's own signal handling, which adds a line of its
# own on SIGQUIT and does not pass on every real-time signal), and the
# shell-script tests, which start the programs without the emulator.
#
# Needs g++-multilib, qemu-user, and the i386 packages zlib1g-dev:i386,
# libzstd-dev:i386 and libgtest-dev:i386 (dpkg --add-architecture i386 first).
# Without them it prints one line saying so and exits 0.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-linux32
why=${1:+$1; }

missing=()
command -v qemu-i386 >/dev/null || missing+=(qemu-user)
for package in g++-multilib zlib1g-dev:i386 libzstd-dev:i386 libgtest-dev:i386; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "32-bit: ${why}32-bit Linux tests skipped: not installed: ${missing[*]}"
  exit 0
fi

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/linux32/i686-linux.cmake" >/dev/null
cmake --build "$build" -j2 >/dev/null
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
WEIGHTED_LD_UNDER=qemu-i386 ctest --test-dir "$build" --output-on-failure -j2 \
  -R '\.' -E 'Interrupt|Signal' >"$log" 2>&1 || status=$?
if [ "$status" != 0 ]; then
  cat "$log"
fi
# ctest's summary: "100% tests passed, 0 tests failed out of 62".
read -r failed total < <(sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests failed out of ([0-9]+)$/\1 \2/p' "$log") || true
echo "32-bit: ${why}converter and companion tests ran under qemu-i386 (32-bit Linux build):" \
  "$((${total:-0} - ${failed:-0})) passed, ${failed:-?} failed (unit, end-to-end, fault injection without signals, reference model)"
exit $status
