#!/usr/bin/env bash
# Benchmark of weighted_ld against an awk hash join, the literal formatted-I/O
# reading (fscanf/fprintf with a linear name scan) and the raw I/O floor; and
# of weighted_ld_prepare on a PLINK-style .ld table of the 1M set (plain,
# .ld.gz and .ld.zst) and on the same pairs as PLINK 2's .vcor.zst. With
# valgrind installed, it also counts instructions with callgrind: per LD
# record, and for the gene weighting of 2000 SNPs against 100,000 genes.
#
#   bench/run.sh [RUNS]      (default 5 runs of each command, alternating)
#
# Generates deterministic data under bench/data/ (1M and 10M LD pairs with
# 2000 genes, 1M pairs with 100,000 genes; about 1.1 GB in all), checks that weighted_ld's output equals the literal reading's
# on the 1M set, then prints a table of medians. Needs cmake, g++,
# libgtest-dev (for the test-side generator and reference), libzstd-dev,
# mawk, gzip, zstd and /usr/bin/time. The literal reading is timed at 10M pairs only with
# BENCH_LITERAL_10M=1 (about a minute a run).
set -euo pipefail
runs=${1:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
data=$root/bench/data

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target weighted_ld weighted_ld_prepare generate_ld_data reference_weighted_ld >/dev/null

program=$build/weighted_ld
literal=$build/src/weighted_ld/tests/reference_weighted_ld
peer="mawk -f $root/bench/peer.awk chr9_raw_processed.txt chr9_gene_processed.txt chr9_LD_unweighted.txt"
floor="cat chr9_LD_unweighted.txt >/dev/null; cat output_sized.txt >floor_output.txt"

source "$root/bench/ld_sets.sh"

# One timed run: prints "wall_seconds peak_kib". The wall time is taken to
# the nanosecond around /usr/bin/time, which reports peak RSS.
time_once() { # dir command
  local start end
  start=$(date +%s%N)
  (cd "$1" && /usr/bin/time -f "%M" -o "$data/.time" sh -c "$2" >/dev/null)
  end=$(date +%s%N)
  echo "$(awk -v n=$((end - start)) 'BEGIN {print n / 1e9}') $(cat "$data/.time")"
}

source "$root/bench/median.sh"

# Times the named commands in turn, runs times; leaves medians in wall_NAME, rss_NAME.
declare -A wall rss
measure() { # set dir name=command...
  local set=$1 dir=$2; shift 2
  local -A walls=() rsses=()
  for ((r = 0; r < runs; r++)); do
    for entry in "$@"; do
      local name=${entry%%=*} command=${entry#*=}
      read -r w m < <(time_once "$dir" "$command")
      walls[$name]+="$w "
      rsses[$name]+="$m "
    done
  done
  for entry in "$@"; do
    local name=${entry%%=*}
    wall[$set.$name]=$(tr ' ' '\n' <<<"${walls[$name]}" | grep . | median)
    rss[$set.$name]=$(tr ' ' '\n' <<<"${rsses[$name]}" | grep . | sort -n | tail -1)
  done
}

make_set 1m 1000000
make_set 10m 10000000
make_set g100k 1000000 100000
make_plink_set "$data/1m"
prepare_on() { # LD file
  echo "$build/weighted_ld_prepare --bim snps.bim --ld $1 --genes genes.bed --chromosome 9 --output-dir prepared 2>/dev/null"
}
prepare=$(prepare_on pairs.ld)

echo "checking weighted_ld against the literal reading on 1M pairs"
(cd "$data/1m" && "$program" && mv chr9_LD_processed.txt program_output.txt &&
  "$literal" && cmp program_output.txt chr9_LD_processed.txt && rm program_output.txt)
echo "checking weighted_ld_prepare's LD pairs from the 1M .ld table (plain, .gz, .zst) and .vcor.zst against the 1M set"
for ld in pairs.ld pairs.ld.gz pairs.ld.zst pairs.vcor.zst; do
  (cd "$data/1m/plink" && eval "$(prepare_on $ld)" && cmp prepared/chr9_LD_unweighted.txt ../chr9_LD_unweighted.txt)
done

measure 1m "$data/1m" "weighted_ld=$program" "awk=$peer" "literal=$literal" "floor=$floor" \
  "prepare=cd plink && $prepare" "prepare_gz=cd plink && $(prepare_on pairs.ld.gz)" \
  "prepare_zst=cd plink && $(prepare_on pairs.ld.zst)" "prepare_vcor_zst=cd plink && $(prepare_on pairs.vcor.zst)"
if [ "${BENCH_LITERAL_10M:-0}" = 1 ]; then
  measure 10m "$data/10m" "weighted_ld=$program" "awk=$peer" "literal=$literal" "floor=$floor"
else
  measure 10m "$data/10m" "weighted_ld=$program" "awk=$peer" "floor=$floor"
fi
measure g100k "$data/g100k" "weighted_ld=$program" "floor=$floor"

# Instructions, from callgrind: the 1M set's total less that of the same
# tables with an empty LD file, per record; and those spent inside
# assign_gene_weights on the 100,000-gene set.
callgrind_total() { # dir [callgrind options]
  local dir=$1; shift
  (cd "$dir" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" "$program" 2>&1) |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
if command -v valgrind >/dev/null; then
  empty=$data/1m/empty
  mkdir -p "$empty"
  cp "$data/1m/chr9_raw_processed.txt" "$data/1m/chr9_gene_processed.txt" "$empty/"
  : >"$empty/chr9_LD_unweighted.txt"
  full_ir=$(callgrind_total "$data/1m")
  empty_ir=$(callgrind_total "$empty")
  weighting_ir=$(callgrind_total "$data/g100k" '--toggle-collect=assign_gene_weights()')
fi

echo
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "medians of $runs runs, wall seconds; peak RSS is the largest of the runs"
echo "sets: 1m and 10m pairs with 2000 SNPs and 2000 genes; g100k: 1m pairs, 2000 SNPs, 100,000 genes"
printf '%-6s %-16s %8s %12s %9s %11s\n' pairs command wall records/s "MB/s in" "peak RSS"
for set in 1m 10m g100k; do
  pairs=$([ $set = 10m ] && echo 10000000 || echo 1000000)
  bytes=$(stat -c %s "$data/$set/chr9_LD_unweighted.txt")
  for name in weighted_ld awk literal floor prepare prepare_gz prepare_zst prepare_vcor_zst; do
    w=${wall[$set.$name]:-}
    [ -n "$w" ] || continue
    # The prepare lines count the bytes of the .ld text, compressed or not.
    [ "${name#prepare}" = "$name" ] || bytes=$(stat -c %s "$data/$set/plink/pairs.ld")
    printf '%-6s %-16s %8.3f %12.0f %9.1f %7.1f MiB\n' "$set" "$name" "$w" \
      "$(awk -v p=$pairs -v w=$w 'BEGIN {print p / w}')" "$(awk -v b=$bytes -v w=$w 'BEGIN {print b / 1e6 / w}')" \
      "$(awk -v k=${rss[$set.$name]} 'BEGIN {print k / 1024}')"
  done
  ours=${wall[$set.weighted_ld]}
  for other in awk literal; do
    [ -n "${wall[$set.$other]:-}" ] &&
      awk -v s=$set -v o=$other -v a=${wall[$set.$other]} -v b=$ours 'BEGIN {printf "%-6s weighted_ld is %.1fx faster than %s\n", s, a / b, o}'
  done
  awk -v s=$set -v a=$ours -v b=${wall[$set.floor]} 'BEGIN {printf "%-6s weighted_ld takes %.2fx the raw I/O floor\n", s, a / b}'
  if [ -n "${wall[$set.prepare]:-}" ]; then
    awk -v s=$set -v a=${wall[$set.prepare]} -v b=$ours \
      'BEGIN {printf "%-6s weighted_ld_prepare on the .ld table takes %.2fx weighted_ld'"'"'s time\n", s, a / b}'
    awk -v s=$set -v z=${wall[$set.prepare_zst]} -v g=${wall[$set.prepare_gz]} \
      'BEGIN {printf "%-6s weighted_ld_prepare on the .ld.zst takes %.2fx its time on the .ld.gz\n", s, z / g}'
    awk -v s=$set -v z=${wall[$set.prepare_vcor_zst]} -v g=${wall[$set.prepare_gz]} \
      'BEGIN {printf "%-6s weighted_ld_prepare on PLINK 2'"'"'s .vcor.zst takes %.2fx its time on the .ld.gz\n", s, z / g}'
  fi
done
if [ -n "${full_ir:-}" ]; then
  echo
  echo "callgrind: 1m set $full_ir instructions, its tables with an empty LD file $empty_ir"
  awk -v f=$full_ir -v e=$empty_ir 'BEGIN {printf "callgrind: %.1f instructions per LD record\n", (f - e) / 1e6}'
  awk -v w=$weighting_ir 'BEGIN {printf "callgrind: gene weighting of 2000 SNPs x 100,000 genes: %d instructions, %.3f per comparison\n", w, w / 2e8}'
fi
