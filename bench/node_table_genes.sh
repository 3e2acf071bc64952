#!/usr/bin/env bash
# The node table's gene search when one gene record spans the chromosome:
# weighted_ld_prepare --split --node-table on 100,000 SNPs in a chain of
# pairs and 50,000 genes of realistic lengths, with and without one more
# gene that covers every SNP. Prints, for each, callgrind's instructions
# for the whole run and inside write_node_table, the median wall time of
# RUNS runs (taken in turn), and the ratios of the spanning set to the plain
# one.
#
#   bench/node_table_genes.sh [RUNS]      (default 5)
#
# Needs cmake, g++, awk, valgrind and /usr/bin/time. Writes its data under
# bench/data/node_genes/ (about 80 MB with the parts).
set -euo pipefail
runs=${1:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
data=$root/bench/data/node_genes
program=$build/weighted_ld_prepare

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target weighted_ld_prepare >/dev/null

mkdir -p "$data"
cd "$data"
if [ ! -s plain.bed ] || [ plain.bed -ot "$0" ]; then
  awk 'BEGIN {OFS = "\t"; for (i = 1; i <= 100000; ++i) print 9, "s" i, 0, i * 1000, "A", "G"}' >snps.bim
  awk 'BEGIN {
    print "CHR_A BP_A SNP_A CHR_B BP_B SNP_B R2"
    for (i = 1; i < 100000; ++i) print 9, i * 1000, "s" i, 9, i * 1000 + 1000, "s" i + 1, 0.5
  }' >pairs.ld
  # Genes of 1 kb to 20 kb, most of them short, anywhere on the
  # chromosome's 100 Mb: about three cover a position.
  awk 'BEGIN {
    srand(7)
    for (i = 1; i <= 50000; ++i) {
      start = int(rand() * 100000000); length_ = int(1000 * exp(rand() * 3))
      print "chr9\t" start "\t" start + length_ "\tG" i
    }
  }' >plain.bed
  (printf 'chr9\t0\t200000000\tSPANNING\n' && cat plain.bed) >spanning.bed
fi

run() { # genes [callgrind options]
  local genes=$1
  shift
  rm -rf "parts_$genes" "nodes_$genes.tsv"
  "$@" "$program" --bim snps.bim --ld pairs.ld --genes "$genes.bed" --chromosome 9 --split \
    --output-dir "parts_$genes" --node-table "nodes_$genes.tsv" 2>&1 >/dev/null
}
callgrind_total() { # genes [callgrind options]
  local genes=$1
  shift
  run "$genes" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
wall() { # genes
  run "$1" /usr/bin/time -f "%e" | tail -1
}
source "$root/bench/median.sh"

declare -A total table seconds
for genes in plain spanning; do
  total[$genes]=$(callgrind_total $genes)
  table[$genes]=$(callgrind_total $genes '--toggle-collect=write_node_table*')
done
for ((r = 0; r < runs; r++)); do
  for genes in plain spanning; do seconds[$genes]+="$(wall $genes) "; done
done
for genes in plain spanning; do seconds[$genes]=$(tr ' ' '\n' <<<"${seconds[$genes]}" | grep . | median); done
# The spanning gene is in every row of its node table, and nowhere else.
cmp <(cut -f1,2 nodes_plain.tsv) <(cut -f1,2 nodes_spanning.tsv)
[ "$(grep -c SPANNING nodes_spanning.tsv)" = 100000 ]

printf '%-10s %16s %16s %8s\n' genes "instructions" "write_node_table" "wall s"
for genes in plain spanning; do
  printf '%-10s %16s %16s %8s\n' $genes "${total[$genes]}" "${table[$genes]}" "${seconds[$genes]}"
done
awk -v a="${total[spanning]}" -v b="${total[plain]}" -v c="${table[spanning]}" -v d="${table[plain]}" \
  -v e="${seconds[spanning]}" -v f="${seconds[plain]}" \
  'BEGIN {printf "spanning / plain: %.2fx the instructions, %.2fx in write_node_table, %.2fx the wall time\n", a / b, c / d, e / f}'
