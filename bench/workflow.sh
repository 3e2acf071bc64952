#!/usr/bin/env bash
# The Snakemake workflow's own cost, on a simulated study with realistic LD
# (bench/simulate_study.py: 10,000 people, 60,000 SNPs a chromosome, 3.8M
# pairs of r² >= 0.2 within 1 Mb each):
#
# - genome: 22 chromosomes, with PLINK replaced by a copy of a precomputed
#   table (the first chromosome's real PLINK table, renamed), so that only
#   this project's steps count. The workflow with --cores 2 against the same
#   steps by hand, two chromosomes at a time: the copy into zstd, the split,
#   weighted_ld on each part, the join. Their networks must be equal.
# - chromosome: one chromosome with the real PLINK. The whole workflow with
#   --cores 2 against PLINK's own plain --r2 with the threads and memory the
#   workflow gives it.
# - memory: each program's peak RSS in the chromosome's workflow (wrappers
#   under /usr/bin/time), for each rule's mem_mb.
#
#   bench/workflow.sh [RUNS]      (default 3 runs of each, alternating; medians)
#
# Needs snakemake, plink1.9, zstd, python3 and /usr/bin/time; builds the
# programs in build-bench/. Writes its data under bench/data/workflow/
# (about 11 GB: the 22 precomputed tables are 300 MB each, the fileset 3.3 GB).
set -euo pipefail
runs=${1:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
data=$root/bench/data/workflow
python=/usr/bin/python3

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target weighted_ld weighted_ld_prepare weighted_ld_join >/dev/null
mkdir -p "$data/bin"
ln -sf "$build/weighted_ld" "$build/weighted_ld_prepare" "$build/weighted_ld_join" "$data/bin/"
export PATH=$data/bin:$PATH
ld_settings=(--ld-window-kb 1000 --ld-window 99999 --ld-window-r2 0.2)

# The study: one chromosome, and 22 of the same genotypes under their own
# names; PLINK's table of the first, and that table renamed for each of the 22.
simulate() { # folder chromosomes
  [ -s "$data/$1/study.bed" ] && return
  mkdir -p "$data/$1"
  nice "$python" "$root/bench/simulate_study.py" --people 10000 --snps 60000 --switch-kb 1500 --founders 6 \
    --chromosomes "$2" --seed 1 --out "$data/$1/study" --genes "$data/$1/genes.gtf.gz"
}
simulate chromosome 1
simulate genome 1-22
template=$data/chromosome/plink.ld
if [ ! -s "$template" ]; then
  nice plink1.9 --bfile "$data/chromosome/study" "${ld_settings[@]}" --r2 --out "$data/chromosome/plink" >/dev/null
fi
mkdir -p "$data/genome/tables"
for chromosome in $(seq 22); do
  table=$data/genome/tables/chr$chromosome.ld
  [ -s "$table" ] && continue
  nice mawk -v c="$chromosome" 'NR == 1 {print; next}
    {printf "%6s %12s %12s %6s %12s %12s %12s \n", c, $2, "rs" (substr($3, 3) + (c - 1) * 1000000),
      c, $5, "rs" (substr($6, 3) + (c - 1) * 1000000), $7}' "$template" >"$table.partial"
  mv "$table.partial" "$table"
done
# PLINK's stand-in: the precomputed table of the chromosome asked for,
# copied to where PLINK would write it (the workflow's pipe to zstd).
cat >"$data/genome/copy_plink" <<EOF
#!/bin/sh
while [ \$# -gt 0 ]; do
  case \$1 in --chr) chromosome=\$2 ;; --out) out=\$2 ;; esac
  shift
done
echo "PLINK's stand-in: a copy of a precomputed table" >"\$out.log"
exec cat "$data/genome/tables/chr\$chromosome.ld" >"\$out.ld"
EOF
chmod +x "$data/genome/copy_plink"

# One timed command: prints its wall seconds and its CPU seconds (user and
# system, with every process it started), which other jobs on a shared
# machine move less.
seconds() {
  /usr/bin/time -o "$data/.time" -f "%e %U %S" bash -c '"$@"' bash "$@" >/dev/null 2>&1 ||
    { echo "failed: $*" >&2; exit 1; }
  awk '{printf "%.2f %.2f\n", $1, $2 + $3}' "$data/.time"
}
source "$root/bench/median.sh"
workflow() { # folder outdir config...
  local folder=$1 outdir=$2
  shift 2
  rm -rf "$outdir" && (cd "$data/$folder" && snakemake --snakefile "$root/workflow/Snakefile" --cores 2 \
    --config plink=study genes=genes.gtf.gz outdir="$outdir" "$@" && rm -rf .snakemake)
}

# The genome's steps by hand, for one chromosome.
by_hand() { # chromosome
  local out=$data/genome/hand/chr$1
  mkdir -p "$out"
  cat "$data/genome/tables/chr$1.ld" | zstd -q -3 -o "$out/plink.ld.zst"
  weighted_ld_prepare --bim "$data/genome/study.bim" --ld "$out/plink.ld.zst" --genes "$data/genome/genes.gtf.gz" \
    --chromosome "$1" --split --node-table "$out.nodes.tsv" --output-dir "$out/parts" 2>/dev/null
  for part in "$out"/parts/part-*/; do (cd "$part" && weighted_ld); done
  weighted_ld_join "$out/parts" -o "$out.weighted_ld.txt"
  rm -rf "$out/parts"
}
genome_by_hand() {
  rm -rf "$data/genome/hand"
  seq 22 | xargs -P 2 -I {} bash -c 'by_hand {}'
}
# What seconds runs in a shell of its own.
export -f workflow by_hand genome_by_hand
export root data

declare -a genome_workflow genome_hand plink_own chromosome_workflow
for ((run = 0; run < runs; run++)); do
  genome_workflow+=("$(seconds workflow genome "$data/genome/results" plink_command="$data/genome/copy_plink")")
  genome_hand+=("$(seconds genome_by_hand)")
  plink_own+=("$(seconds plink1.9 --bfile "$data/chromosome/study" "${ld_settings[@]}" --r2 --threads 1 \
    --memory $((4096 - 256)) --out "$data/chromosome/own")")
  chromosome_workflow+=("$(seconds workflow chromosome "$data/chromosome/results")")
done
for chromosome in $(seq 22); do
  cmp "$data/genome/hand/chr$chromosome.weighted_ld.txt" "$data/genome/results/chr$chromosome.weighted_ld.txt"
  cmp "$data/genome/hand/chr$chromosome.nodes.tsv" "$data/genome/results/chr$chromosome.nodes.tsv"
done

# Each program's peak RSS in the chromosome's workflow, networks compressed
# with zstd, then gzip: wrappers first on PATH.
peaks=$data/peaks
rm -rf "$peaks" && mkdir -p "$peaks/bin"
for program in weighted_ld weighted_ld_prepare weighted_ld_join zstd gzip plink1.9; do
  printf '#!/bin/sh\nexec /usr/bin/time -a -o %s -f %%M %s "$@"\n' "$peaks/$program" "$(command -v $program)" \
    >"$peaks/bin/$program"
  chmod +x "$peaks/bin/$program"
done
for compress in zst gz; do
  PATH=$peaks/bin:$PATH workflow chromosome "$data/chromosome/peaks" compress=$compress plink_command=plink1.9 >/dev/null 2>&1
done

pairs=$(($(wc -l <"$template") - 1))
parts=$(grep -o "parts: [0-9]*" "$data/chromosome/results/logs/chr1.convert.log")
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "study: 10,000 people, 60,000 SNPs a chromosome; chromosome 1: $pairs pairs, $parts"
echo "medians of $runs runs, wall seconds"
# Medians of the wall and of the CPU seconds.
wall() { printf '%s\n' "$@" | awk '{print $1}' | median; }
cpu() { printf '%s\n' "$@" | awk '{print $2}' | median; }
report() { # name runs...
  local name=$1
  shift
  printf '%-58s %7.2f %7.2f   (%s)\n' "$name" "$(wall "$@")" "$(cpu "$@")" "$(printf '%s, ' "${@%% *}" | sed 's/, $//')"
}
printf '%-58s %7s %7s   %s\n' "" wall CPU "(each run's wall)"
report "genome, 22 chromosomes: workflow, --cores 2" "${genome_workflow[@]}"
report "genome, 22 chromosomes: the same steps by hand, 2 at a time" "${genome_hand[@]}"
report "chromosome 1: PLINK's own plain --r2 (--threads 1)" "${plink_own[@]}"
report "chromosome 1: the whole workflow, --cores 2" "${chromosome_workflow[@]}"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
echo "genome: the workflow takes $(ratio "$(wall "${genome_workflow[@]}")" "$(wall "${genome_hand[@]}")")x the wall" \
  "time by hand (at most 1.3x), $(ratio "$(cpu "${genome_workflow[@]}")" "$(cpu "${genome_hand[@]}")")x its CPU time"
echo "chromosome: the workflow takes $(ratio "$(wall "${chromosome_workflow[@]}")" "$(wall "${plink_own[@]}")")x" \
  "PLINK's own wall time (at most 1.15x), $(ratio "$(cpu "${chromosome_workflow[@]}")" "$(cpu "${plink_own[@]}")")x its CPU time"
echo "peak RSS of each program in the chromosome's workflow (compress=zst, then gz):"
for program in plink1.9 zstd weighted_ld_prepare weighted_ld weighted_ld_join gzip; do
  [ -s "$peaks/$program" ] || continue
  printf '  %-20s %6d KiB (largest of %d runs)\n' "$program" "$(sort -n "$peaks/$program" | tail -1)" \
    "$(wc -l <"$peaks/$program")"
done
