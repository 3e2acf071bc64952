#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them: the converter's
# (snp_list, gene_list, ld_pairs, conversion) and the companion's
# (prepare_ld_table, prepare_snp_table, prepare_annotation, prepare_input).
# Fuzzing takes SECONDS for each of the eight targets.
#
#   fuzz/run.sh [SECONDS]    fuzz each target for SECONDS (default 60), starting
#                            from its committed corpus fuzz/corpus/TARGET; new
#                            inputs collect in fuzz/corpus-work/TARGET
#   fuzz/run.sh --replay     run each target once over its committed corpus
#
# Prints each target's executions; exits nonzero on the first finding, which
# libFuzzer saves as build-fuzz/TARGET-crash-* (or -leak-*, -timeout-*).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
compiler=$(command -v clang++-14 || command -v clang++)

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWEIGHTED_LD_FUZZ=ON -DWEIGHTED_LD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 >/dev/null

for target in snp_list gene_list ld_pairs conversion \
  prepare_ld_table prepare_snp_table prepare_annotation prepare_input; do
  fuzzer=$build/fuzz/${target}_fuzzer
  corpus=$root/fuzz/corpus/$target
  if [ "${1:-}" = --replay ]; then
    "$fuzzer" -runs=0 -artifact_prefix="$build/$target-" "$corpus" >"$build/$target.log" 2>&1 ||
      { cat "$build/$target.log"; exit 1; }
    echo "$target: replayed $(ls "$corpus" | wc -l) corpus inputs"
  else
    work=$root/fuzz/corpus-work/$target
    mkdir -p "$work"
    "$fuzzer" -max_total_time="${1:-60}" -print_final_stats=1 -artifact_prefix="$build/$target-" \
      "$work" "$corpus" >"$build/$target.log" 2>&1 ||
      { tail -n 40 "$build/$target.log"; exit 1; }
    echo "$target: $(grep -o 'number_of_executed_units: *[0-9]*' "$build/$target.log" | grep -o '[0-9]*$') executions, no finding"
  fi
done
