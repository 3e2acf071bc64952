#!/usr/bin/env bash
# One chromosome's LD in the workflow (its table, OUTDIR/work/chr22/plink.ld.zst,
# as the target: the renamed .bim, the plink_ld jobs and their join) as one
# PLINK job against ld_shards=N pieces (PLINK 1.9's --parallel K N), run at
# once on N cores: a chromosome of 40,000 SNPs of 4,000 people, 1 kb apart on
# average, with realistic LD (bench/simulate_study.py: each haplotype a mosaic
# of 6 founders), pairs within 1000 kb of r² at least 0.2. Also one job with
# plink_threads=N, for comparison. The tables of every run must hold the
# same bytes. Prints medians of the wall and CPU seconds (user and system of
# every process) and the peak RSS of the largest process.
#
#   bench/shards.sh [RUNS] [N]      (default 3 runs of each, alternating; N = 4)
#
# Needs snakemake, plink1.9, zstd, python3 and /usr/bin/time; builds the
# programs in build-bench/. Writes its data under bench/data/shards/ (90 MB,
# and the results of each run).
set -euo pipefail
runs=${1:-3}
shards=${2:-4}
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/workflow_study.sh"
workflow_study shards --people 4000 --snps 40000 --chromosomes 22 --gap-bp 1000 --switch-kb 150 --founders 6 --seed 2

source "$root/bench/timed.sh"
workflow() { # name setting...
  local name=$1
  shift
  rm -rf "results.$name" .snakemake
  timed "$name" snakemake --snakefile "$root/workflow/Snakefile" --cores "$shards" --config plink=study \
    genes=genes.gtf.gz outdir="results.$name" pictures=false plink_mem_mb=1024 "$@" -- \
    "results.$name/work/chr22/plink.ld.zst"
}
rm -f times.*
for run in $(seq "$runs"); do
  workflow one ld_shards=1 plink_threads=1
  workflow threads ld_shards=1 plink_threads="$shards"
  workflow shards ld_shards="$shards" plink_threads=1
done
for name in threads shards; do
  zstd -dc "results.$name/work/chr22/plink.ld.zst" | cmp -s - <(zstd -dc results.one/work/chr22/plink.ld.zst) ||
    { echo "the table of $name differs from one job's" >&2; exit 1; }
done
source "$root/bench/median.sh"
column() { cut -d' ' -f"$2" "times.$1" | median; }
pairs=$(zstd -dc results.one/work/chr22/plink.ld.zst | wc -l)
echo "chromosome 22: 40,000 SNPs, 4,000 people; $((pairs - 1)) pairs; the same table from each"
printf '%-40s %9s %9s %12s\n' "median of $runs runs, --cores $shards" "wall s" "CPU s" "peak RSS MB"
for name in one threads shards; do
  case $name in
    one) label="one PLINK job, 1 thread" ;;
    threads) label="one PLINK job, plink_threads=$shards" ;;
    shards) label="ld_shards=$shards, 1 thread each" ;;
  esac
  printf '%-40s %9s %9s %12s\n' "$label" "$(column $name 1)" "$(column $name 2)" "$(column $name 3)"
done
rm -rf results.* .snakemake
