#!/usr/bin/env bash
# How soon weighted_ld_prepare reports a fault near the start of a long,
# compressed LD table: a 100 MB PLINK table whose line 4 holds a value that
# is no number, plain, gzip- and zstd-compressed. Prints the median wall
# time of each program on each file, and its one line.
#
#   bench/early_error.sh [RUNS [PROGRAM...]]   (default 5 runs; the program
#                                               of build-bench/)
#
# Give several programs (an earlier build's too) to compare them in one run.
# Needs bash 5, gzip and zstd.
set -euo pipefail
runs=${1:-5}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
data=$root/bench/data/early_error
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$root/build-bench" -j2 --target weighted_ld_prepare >/dev/null
  programs=("$root/build-bench/weighted_ld_prepare")
fi

mkdir -p "$data"
if [ ! -s "$data/pairs.ld.zst" ]; then
  # Pairs of 2000 SNPs with values of up to six decimals, as PLINK prints
  # them; the third pair's value is "0.5x".
  awk 'BEGIN {
    srand(1)
    printf "%6s %12s %12s %6s %12s %12s %12s \n", "CHR_A", "BP_A", "SNP_A", "CHR_B", "BP_B", "SNP_B", "R2"
    for (i = 1; i <= 1300000; i++) {
      a = int(rand() * 2000); b = int(rand() * 2000)
      value = i == 3 ? "0.5x" : sprintf("%.6g", rand())
      printf "%6s %12s %12s %6s %12s %12s %12s \n", 9, 1000 + 37 * a, "rs" 7919 * a, 9, 1000 + 37 * b, "rs" 7919 * b, value
    }
    for (a = 0; a < 2000; a++) printf "9\trs%d\t0\t%d\tA\tG\n", 7919 * a, 1000 + 37 * a >"/dev/stderr"
  }' >"$data/pairs.ld" 2>"$data/snps.bim"
  printf 'chr9\t149\t250\tG1\n' >"$data/genes.bed"
  gzip -c "$data/pairs.ld" >"$data/pairs.ld.gz"
  zstd -q -c "$data/pairs.ld" >"$data/pairs.ld.zst"
fi

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
cd "$data"
printf '%-50s %-12s %10s  %s\n' program file seconds message
for program in "${programs[@]}"; do
  for file in pairs.ld pairs.ld.gz pairs.ld.zst; do
    times=()
    for ((run = 0; run < runs; run++)); do
      start=$EPOCHREALTIME
      message=$("$program" --bim snps.bim --ld "$file" --genes genes.bed --chromosome 9 --output-dir out 2>&1 || true)
      times+=("$(awk -v start="$start" -v end="$EPOCHREALTIME" 'BEGIN {print end - start}')")
    done
    printf '%-50s %-12s %10.4f  %s\n' "$program" "$file" "$(printf '%s\n' "${times[@]}" | median)" "$message"
  done
done
