#!/usr/bin/env bash
# The Snakemake workflow on simulated genotypes of two chromosomes: chromosome
# 9 with enough SNPs to need several parts, chromosome 22 with one part, and a
# gzipped GTF with genes on both. Every setting is given with --config. Each
# chromosome's network and node table must equal those of the same steps run
# by hand; a chromosome PLINK fails on must leave no result; a rerun must find
# nothing to do.
#
#   workflow/tests/run_workflow_test.sh SOURCE_DIR PREPARE_PROGRAM WEIGHTED_LD_PROGRAM
#
# Exits 77 (skipped) when snakemake or plink1.9 is missing, or when
# weighted_ld_prepare has no --split.
set -euo pipefail
root=$(realpath "$1")
prepare=$(realpath "$2")
weighted_ld=$(realpath "$3")
for program in snakemake plink1.9; do
  if ! command -v $program >/dev/null; then
    echo "skipped: $program is not installed"
    exit 77
  fi
done
if ! "$prepare" --help | grep -q -- --split; then
  echo "skipped: $prepare has no --split"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# The workflow finds both programs on PATH.
mkdir bin
ln -s "$prepare" bin/weighted_ld_prepare
ln -s "$weighted_ld" bin/weighted_ld
export PATH=$work/bin:$PATH

# 7000 SNPs of 100 people: the first 5200 on chromosome 9 from 10 Mb on, the
# rest on chromosome 22 from 17 Mb on, 100 bp to 3 kb apart.
echo "7000 snp 0.05 0.5 1.0 1.0" >simulation.txt
plink1.9 --simulate simulation.txt --simulate-ncases 50 --simulate-ncontrols 50 --seed 3 \
  --make-bed --out study >/dev/null
awk 'BEGIN {OFS = "\t"; srand(5); position[9] = 10000000; position[22] = 17000000}
  {$1 = NR <= 5200 ? 9 : 22; $2 = "rs" (1000000 + NR); position[$1] += 100 + int(rand() * 2900)
   $4 = position[$1]; print}' study.bim >moved.bim
mv moved.bim study.bim

# A gene of 40 kb every 200 kb on both chromosomes, each with a transcript line.
awk 'BEGIN {OFS = "\t"
  for (n = 0; n < 60; n++) {
    chromosome = n < 40 ? "chr9" : "chr22"
    start = (n < 40 ? 10000000 : 17000000) + (n % 40) * 200000 + 1
    attributes = "gene_id \"ENSG" (10000 + n) "\"; gene_type \"protein_coding\"; gene_name \"GENE" n "\";"
    print chromosome, "HAVANA", "gene", start, start + 39999, ".", "+", ".", attributes
    print chromosome, "HAVANA", "transcript", start, start + 39999, ".", "+", ".", attributes
  }}' | gzip >genes.gtf.gz

window_kb=10
settings=(plink=study genes=genes.gtf.gz outdir=results ld_window_kb=$window_kb ld_window=99999 ld_window_r2=0
  plink_command="$(command -v plink1.9)" plink_mem_mb=256 prepare_mem_mb=256)
run_workflow() {
  snakemake --snakefile "$root/workflow/Snakefile" --cores 2 --config "${settings[@]}" "$@"
}

# Chromosome 21 is not in the .bim: PLINK fails on it, and with --keep-going
# the other two are still made.
if run_workflow chromosomes=[9,21,22] --keep-going >first_run.log 2>&1; then
  echo "the workflow succeeded with chromosome 21, which the .bim lacks"
  exit 1
fi
if [ "$(grep -c "^Error in rule" first_run.log)" != 1 ] ||
  ! grep -A3 "^Error in rule plink_ld:" first_run.log | grep -q "output: results/work/chr21/plink.ld.gz$"; then
  echo "the workflow failed, but not in PLINK's LD run of chromosome 21 alone:"
  tail -60 first_run.log
  exit 1
fi
leftover=$(ls results/chr21.* results/work/chr21/plink.ld.gz 2>/dev/null || true)
if [ -n "$leftover" ]; then
  echo "a failed chromosome left results: $leftover"
  exit 1
fi

# The same steps by hand.
mkdir hand
for chromosome in 9 22; do
  plink1.9 --bfile study --chr $chromosome --r2 gz --ld-window-kb $window_kb --ld-window 99999 --ld-window-r2 0 \
    --out hand/chr$chromosome >/dev/null
  weighted_ld_prepare --bim study.bim --ld hand/chr$chromosome.ld.gz --genes genes.gtf.gz --chromosome $chromosome \
    --split --node-table hand/chr$chromosome.nodes.tsv --output-dir hand/chr$chromosome
  for part in hand/chr$chromosome/part-*/; do (cd "$part" && weighted_ld); done
  cat hand/chr$chromosome/part-*/chr9_LD_processed.txt >hand/chr$chromosome.weighted_ld.txt
  cmp hand/chr$chromosome.weighted_ld.txt results/chr$chromosome.weighted_ld.txt
  cmp hand/chr$chromosome.nodes.tsv results/chr$chromosome.nodes.tsv
done
parts=$(ls -d hand/chr9/part-* | wc -l)
lines=$(wc -l <results/chr9.weighted_ld.txt)
inside=$(grep -c "	0\.8	GENE" results/chr9.nodes.tsv)
if [ "$parts" -lt 3 ] || [ "$lines" -lt 20000 ] || [ "$inside" -lt 100 ]; then
  echo "chromosome 9 too small to test the parts: $parts parts, $lines lines, $inside SNPs in genes"
  exit 1
fi
[ "$(ls -d hand/chr22/part-* | wc -l)" = 1 ]

run_workflow chromosomes=[9,22] >second_run.log 2>&1
if ! grep -q "Nothing to be done" second_run.log; then
  echo "the rerun did something:"
  cat second_run.log
  exit 1
fi
echo "chromosome 9: $parts parts, $lines lines, $inside SNPs in genes; chromosome 22: one part; the rerun did nothing"
