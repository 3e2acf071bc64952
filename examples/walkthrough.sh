#!/usr/bin/env bash
# From PLINK binary files to a weighted LD network. Run it from the
# repository root with the build directory that holds both programs:
# build-run/ of the quick start (the default), or another one, such as build.
set -euo pipefail
build=$(realpath "${1:-build-run}")
mkdir -p walkthrough && cd walkthrough

# 1. PLINK binary files (.bed, .bim, .fam). Here simulated: 200 SNPs of 240
#    people, which PLINK places on chromosome 1 at positions 1, 2, 3, ...;
#    they are moved to chromosome 9, 2 kb apart, and named.
echo "200 snp 0.05 0.5 1.0 1.0" >simulation.txt
plink1.9 --simulate simulation.txt --simulate-ncases 120 --simulate-ncontrols 120 --seed 1 \
  --make-bed --out study >/dev/null
awk 'BEGIN {OFS = "\t"} {$1 = 9; $2 = "rs" (100000 + NR); $4 = 130000000 + NR * 2000; print}' \
  study.bim >moved.bim && mv moved.bim study.bim

# 2. r² between nearby SNPs, with PLINK: study.ld.gz.
plink1.9 --bfile study --r2 gz --ld-window 20 --ld-window-r2 0 --out study >/dev/null

# 3. Gene positions: a BED file here; a GENCODE or Ensembl GTF reads alike.
printf 'chr9\t130010000\t130050000\tGENEA\nchr9\t130200000\t130260000\tGENEB\n' >genes.bed

# 4. weighted_ld's three input files, then the weighted LD list.
"$build/weighted_ld_prepare" --bim study.bim --ld study.ld.gz --genes genes.bed --chromosome chr9
"$build/weighted_ld"

# 5. The weighted, directed network.
python3 -c '
import networkx as nx
network = nx.read_weighted_edgelist("chr9_LD_processed.txt", create_using=nx.DiGraph)
print(network.number_of_nodes(), "nodes,", network.number_of_edges(), "edges")
'
