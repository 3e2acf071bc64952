#!/usr/bin/env bash
# The README's recipe for a compressed LD file read through a named pipe, run
# as written with the built weighted_ld on PATH: it converts the example data
# and removes the pipe; when weighted_ld stops before it opens the pipe (a
# missing input), it leaves no zcat waiting for ever for a reader; and a zcat
# that fails fails the run.
#
#   src/weighted_ld/tests/readme_pipe_recipe_test.sh SOURCE_DIR WEIGHTED_LD_PROGRAM
set -euo pipefail
root=$(realpath "$1")
program=$(realpath "$2")

recipe=$(awk '/may be named pipes/ {section = 1}
  section && /^```sh$/ {inside = 1; next}
  inside && /^```$/ {exit}
  inside' "$root/README.md")
[ -n "$recipe" ] || { echo "README.md has no named-pipe recipe"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$program" "$work/bin/weighted_ld"
failed=0

# The processes still working in DIR: what the recipe left running.
left_in() {
  local process
  for process in /proc/[0-9]*; do
    if [ "$process/cwd" -ef "$1" ]; then echo "${process#/proc/}"; fi
  done
}

# check NAME EXPECTED_STATUS: runs the recipe in a fresh copy of the example
# data, after the setup commands read from stdin.
check() {
  local name=$1 expected=$2 dir=$work/case
  rm -rf "$dir" && mkdir "$dir"
  cp "$root"/examples/chr9_{raw,gene}_processed.txt "$dir/"
  gzip -c "$root/examples/chr9_LD_unweighted.txt" >"$dir/ld_pairs.txt.gz"
  (cd "$dir" && bash -eu)
  local got=0
  (cd "$dir" && PATH=$work/bin:$PATH timeout 60 bash -c "$recipe") >"$dir/.stdout" 2>"$dir/.stderr" || got=$?
  local problem=""
  [ "$got" != 124 ] || problem+=" hangs;"
  local left
  left=$(left_in "$dir")
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    [ -n "$left" ] || break
    sleep 0.2
    left=$(left_in "$dir")
  done
  if [ -n "$left" ]; then
    problem+=" leaves a process waiting ($(cat /proc/${left%%$'\n'*}/cmdline | tr '\0' ' '));"
    kill $left 2>/dev/null || true
  fi
  [ "$(tail -1 "$dir/.stdout")" = "exit status $expected" ] || problem+=" says '$(tail -1 "$dir/.stdout")';"
  [ ! -e "$dir/chr9_LD_unweighted.txt" ] || problem+=" leaves the pipe;"
  if [ "$expected" = 0 ] && ! cmp -s "$dir/chr9_LD_processed.txt" "$root/examples/chr9_LD_processed.expected.txt"; then
    problem+=" output differs;"
  fi
  if [ -n "$problem" ]; then
    echo "FAILED $name:$problem stderr: $(cat "$dir/.stderr")"
    failed=$((failed + 1))
  fi
}

check "example data" 0 </dev/null
check "missing gene list" 2 <<<'rm chr9_gene_processed.txt'
check "missing SNP list" 2 <<<'rm chr9_raw_processed.txt'
check "damaged compressed file" 1 <<<'head -c 100 ld_pairs.txt.gz >cut.gz && mv cut.gz ld_pairs.txt.gz'
check "missing compressed file" 1 <<<'rm ld_pairs.txt.gz'
[ "$failed" = 0 ]
