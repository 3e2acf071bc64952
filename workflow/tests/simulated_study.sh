# Sourced by the workflow's tests: makes, in the working directory, a PLINK
# fileset of simulated genotypes (study.bed, .bim, .fam) and a gzipped GTF
# (genes.gtf.gz).
#
# 7000 SNPs of 100 people: the first 5200 on chromosome 9 from 10 Mb on, the
# rest on chromosome 22 from 17 Mb on, 100 bp to 3 kb apart. The genes of
# simulated_genes.sh.
echo "7000 snp 0.05 0.5 1.0 1.0" >simulation.txt
plink1.9 --simulate simulation.txt --simulate-ncases 50 --simulate-ncontrols 50 --seed 3 \
  --make-bed --out study >/dev/null
awk 'BEGIN {OFS = "\t"; srand(5); position[9] = 10000000; position[22] = 17000000}
  {$1 = NR <= 5200 ? 9 : 22; $2 = "rs" (1000000 + NR); position[$1] += 100 + int(rand() * 2900)
   $4 = position[$1]; print}' study.bim >moved.bim
mv moved.bim study.bim
source "$(dirname "${BASH_SOURCE[0]}")/simulated_genes.sh"
