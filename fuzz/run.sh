#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them: the converter's
# (snp_list, gene_list, ld_pairs, conversion) and the companion's
# (prepare_ld_table, prepare_snp_table, prepare_annotation, prepare_input).
# Each of the eight targets fuzzes for SECONDS, two at a time on a machine
# of two cores or more (FUZZ_JOBS sets how many).
#
#   fuzz/run.sh [SECONDS [TARGET...]]
#                            fuzz each target (or those named) for SECONDS
#                            (default 60), starting from its committed corpus
#                            fuzz/corpus/TARGET; new inputs collect in
#                            fuzz/corpus-work/TARGET
#   fuzz/run.sh --replay     run each target once over its committed corpus,
#                            after checking that the compressed seeds are
#                            those fuzz/seed_prepare_input.sh writes
#
# Prints each target's executions, the coverage libFuzzer reports at the end
# (cov: the edges reached), the length its inputs had reached (lim) and the
# largest input it kept; exits nonzero on the first finding, which libFuzzer
# saves as build-fuzz/TARGET-crash-* (or -leak-*, -timeout-*).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
compiler=$(command -v clang++-14 || command -v clang++)

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWEIGHTED_LD_FUZZ=ON -DWEIGHTED_LD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 >/dev/null

targets=(snp_list gene_list ld_pairs conversion prepare_ld_table prepare_snp_table prepare_annotation prepare_input)

if [ "${1:-}" = --replay ]; then
  # The compressed seeds are those that their script writes: the fuzzer
  # starts from real gzip and zstd streams of tables longer than a read block.
  seeds=$(mktemp -d)
  "$root/fuzz/seed_prepare_input.sh" "$seeds"
  for seed in "$seeds"/*; do
    cmp -s "$seed" "$root/fuzz/corpus/prepare_input/$(basename "$seed")" ||
      { echo "fuzz/corpus/prepare_input/$(basename "$seed") is not what fuzz/seed_prepare_input.sh writes; run it"; exit 1; }
  done
  echo "prepare_input: the $(ls "$seeds" | wc -l) compressed seeds are those fuzz/seed_prepare_input.sh writes"
  rm -rf "$seeds"
  for target in "${targets[@]}"; do
    corpus=$root/fuzz/corpus/$target
    "$build/fuzz/${target}_fuzzer" -runs=0 -artifact_prefix="$build/$target-" "$corpus" >"$build/$target.log" 2>&1 ||
      { cat "$build/$target.log"; exit 1; }
    echo "$target: replayed $(ls "$corpus" | wc -l) corpus inputs"
  done
  exit 0
fi

# A target's own libFuzzer options. prepare_input reads compressed streams,
# whose seeds (fuzz/seed_prepare_input.sh) are a few KB and decompress to
# hundreds: without a larger limit, libFuzzer would not grow an input past
# its largest seed.
options_of() { # TARGET
  case $1 in
    prepare_input) echo -max_len=65536 ;;
  esac
}

fuzz() { # TARGET
  local work=$root/fuzz/corpus-work/$1
  mkdir -p "$work"
  # shellcheck disable=SC2046 # the options are words
  "$build/fuzz/${1}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/$1-" \
    $(options_of "$1") "$work" "$root/fuzz/corpus/$1" >"$build/$1.log" 2>&1
}

# The targets run as many at a time as there are cores (at most FUZZ_JOBS),
# each for the whole SECONDS.
seconds=${1:-60}
[ $# -le 1 ] || targets=("${@:2}")
jobs=$(nproc)
[ "$jobs" -le "${FUZZ_JOBS:-2}" ] || jobs=${FUZZ_JOBS:-2}
for ((first = 0; first < ${#targets[@]}; first += jobs)); do
  batch=("${targets[@]:first:jobs}")
  pids=()
  for target in "${batch[@]}"; do
    fuzz "$target" &
    pids+=($!)
  done
  for i in "${!batch[@]}"; do
    target=${batch[i]}
    wait "${pids[i]}" || { kill "${pids[@]}" 2>/dev/null; tail -n 40 "$build/$target.log"; exit 1; }
    done_line=$(grep 'DONE' "$build/$target.log" | tail -n 1)
    largest=$(find "$root/fuzz/corpus-work/$target" -type f -printf '%s\n' | sort -n | tail -n 1)
    echo "$target: $(grep -o 'number_of_executed_units: *[0-9]*' "$build/$target.log" | grep -o '[0-9]*$') executions," \
      "$(grep -o 'cov: [0-9]*' <<<"$done_line"), $(grep -o 'lim: [0-9]*' <<<"$done_line")," \
      "largest input kept: ${largest:-0} bytes, no finding"
  done
done
