#!/usr/bin/env bash
# The README's walkthrough: its block must be examples/walkthrough.sh as it
# stands, and the script must run and print the network's size.
#
#   src/weighted_ld_prepare/tests/walkthrough_test.sh SOURCE_DIR BUILD_DIR
#
# Exits 77 (skipped) after the comparison when plink1.9 or networkx is missing.
set -euo pipefail
root=$(realpath "$1")
build=$(realpath "$2")
script=$root/examples/walkthrough.sh

block=$(awk '/^## From PLINK to a network/ {section = 1}
  section && /^```sh$/ {inside = 1; next}
  inside && /^```$/ {exit}
  inside' "$root/README.md")
if [ "$block" != "$(cat "$script")" ]; then
  echo "README.md's walkthrough block differs from examples/walkthrough.sh:"
  diff <(echo "$block") "$script" || true
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# The script's python3 is Debian's, where another python3 without networkx
# comes first on PATH (a pyenv, say).
if ! python3 -c 'import networkx' 2>/dev/null && /usr/bin/python3 -c 'import networkx' 2>/dev/null; then
  mkdir python && ln -s /usr/bin/python3 python/python3
  PATH=$work/python:$PATH
fi
if ! command -v plink1.9 >/dev/null; then
  echo "skipped: plink1.9 is not installed"
  exit 77
fi
if ! python3 -c 'import networkx' 2>/dev/null; then
  echo "skipped: python3-networkx is not installed"
  exit 77
fi
output=$(bash "$script" "$build" 2>&1)
echo "$output"
# The summary line's pairs, each an edge in both directions.
pairs=$(sed -n 's/^weighted_ld_prepare: pairs kept: \([0-9]*\); .*; SNPs: 200, 50 in genes; genes: 2; .*$/\1/p' <<<"$output")
[ -n "$pairs" ] && [ "$pairs" -gt 0 ]
[ "$(tail -1 <<<"$output")" = "200 nodes, $((2 * pairs)) edges" ]
