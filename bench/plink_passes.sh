#!/usr/bin/env bash
# PLINK 1.9 writing --r2 in several passes inside the workflow: a chromosome
# of 25,000 SNPs of 2,500 people, 156 bp apart on average, whose 1000 kb
# windows hold about 6,400 SNPs (bench/simulate_study.py --gap-bp 156, the
# haplotypes switching founders every 94 kb, so that LD decays over the
# distances it does at 2.5 kb apart with 1500 kb), with plink_mem_mb=600
# (PLINK's --memory 344): PLINK writes its table in several passes. The whole
# workflow (the chromosome, its overview and one region; the pictures need
# python3-matplotlib) against PLINK's own plain --r2 with the same --memory
# and threads. PLINK's table from the workflow must equal the plain one.
# Prints the passes, medians of wall and CPU seconds (user and system, with
# every process started), and the peak RSS of the largest process.
#
#   bench/plink_passes.sh [RUNS]      (default 3 runs of each, alternating; medians)
#
# Needs snakemake, plink1.9, zstd, python3 and /usr/bin/time; builds the
# programs in build-bench/. Writes its data under bench/data/passes/ (20 MB,
# and 100 MB for each run's network).
set -euo pipefail
runs=${1:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/bench/workflow_study.sh"
workflow_study passes --people 2500 --snps 25000 --chromosomes 22 --gap-bp 156 --switch-kb 94 --founders 6 --seed 1
pictures=true
/usr/bin/python3 -c 'import matplotlib' 2>/dev/null || pictures=false
region=$(zcat genes.gtf.gz | awk -F'\t' '$3 == "gene" {n++} $3 == "gene" && n == 10 {match($9, /gene_name "[^"]*"/);
  print substr($9, RSTART + 11, RLENGTH - 12); exit}')

source "$root/bench/timed.sh"
rm -f times.*
for run in $(seq "$runs"); do
  rm -rf results .snakemake
  timed workflow snakemake --snakefile "$root/workflow/Snakefile" --cores 2 --config plink=study genes=genes.gtf.gz \
    outdir=results plink_mem_mb=600 "regions=[$region]" pictures=$pictures
  timed plink plink1.9 --bfile study --chr 22 --r2 --ld-window-kb 1000 --ld-window 99999 --ld-window-r2 0.2 \
    --threads 1 --memory 344 --out plain
done
zstd -dc results/work/chr22/plink.ld.zst | cmp -s - plain.ld || { echo "the workflow's table differs from PLINK's" >&2; exit 1; }
source "$root/bench/median.sh"
column() { cut -d' ' -f"$2" "times.$1" | median; }
echo "chromosome 22: 25,000 SNPs, 2,500 people; plink_mem_mb=600 (--memory 344); $(grep -o 'writing]' \
results/logs/chr22.plink.log | wc -l) passes; $(($(wc -l <plain.ld) - 1)) pairs, equal to PLINK's plain --r2"
printf '%-42s %9s %9s %12s\n' "median of $runs runs" "wall s" "CPU s" "peak RSS MB"
printf '%-42s %9s %9s %12s\n' "workflow (region $region, pictures $pictures)" "$(column workflow 1)" \
  "$(column workflow 2)" "$(column workflow 3)"
printf '%-42s %9s %9s %12s\n' "PLINK alone, plain --r2" "$(column plink 1)" "$(column plink 2)" "$(column plink 3)"
rm -rf results .snakemake plain.*
