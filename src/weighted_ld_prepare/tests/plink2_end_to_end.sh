#!/usr/bin/env bash
# weighted_ld_prepare on PLINK 2's inputs gives the same network as on
# PLINK 1.9's: the variant list as a .pvar (plain, zstd-compressed, and with
# the ## meta lines of a VCF-born fileset), written by plink2 itself, and the
# pairs as PLINK 2's LD table (.vcor, and .vcor.zst), in its default layout and
# in a wide one with allele, frequency, D and D' columns. PLINK 2's LD table
# is built from the PLINK 1.9 table of the same data, in PLINK 2's layout and
# with its %g-style values, since Debian's plink2 predates the LD table.
#
#   src/weighted_ld_prepare/tests/plink2_end_to_end.sh PREPARE_PROGRAM WEIGHTED_LD_PROGRAM
#
# Exits 77 (skipped) when plink1.9, plink2 or zstd is not installed.
set -euo pipefail
source "$(dirname "$0")/plink_test_setup.sh" "$1" "$2" plink1.9 plink2 zstd

# 150 SNPs of 200 samples on chromosome 9, 2 kb apart.
echo "150 snp 0.05 0.5 1.0 1.0" >simulation.txt
plink1.9 --simulate simulation.txt --simulate-ncases 100 --simulate-ncontrols 100 --seed 5 \
  --make-bed --out study >/dev/null
awk 'BEGIN {OFS = "\t"} {$1 = 9; $2 = "rs" (200000 + NR); $4 = 130000000 + NR * 2000; print}' study.bim >moved.bim
mv moved.bim study.bim
plink1.9 --bfile study --r2 dprime with-freqs --ld-window 30 --ld-window-r2 0 --out study >/dev/null
plink2 --bfile study --make-pgen --out plain >/dev/null
plink2 --bfile study --make-pgen vzs --out compressed >/dev/null
plink2 --bfile study --export vcf --out study >/dev/null 2>&1
plink2 --vcf study.vcf --make-pgen --out from_vcf >/dev/null 2>&1
grep -q '^##' from_vcf.pvar

# PLINK 1.9's table in PLINK 2's layouts. The values in %g form: six
# significant digits, as both PLINK versions print them, so the same numbers.
python3 - study.ld study.bim <<'PYTHON'
import sys
ld_path, bim_path = sys.argv[1:]
alleles = {}
for line in open(bim_path):
    fields = line.split()
    alleles[fields[1]] = (fields[5], fields[4])  # REF (A2), ALT (A1)
rows = [line.split() for line in open(ld_path)]
header, rows = rows[0], rows[1:]
assert header == ["CHR_A", "BP_A", "SNP_A", "MAF_A", "CHR_B", "BP_B", "SNP_B", "MAF_B", "R2", "DP"], header
with open("default.vcor", "w") as default, open("wide.vcor", "w") as wide:
    default.write("#CHROM_A\tPOS_A\tID_A\tCHROM_B\tPOS_B\tID_B\tUNPHASED_R2\n")
    wide.write("#CHROM_A\tPOS_A\tID_A\tREF_A\tALT_A\tMAJ_A\tNONMAJ_A\tNONMAJ_FREQ_A\t"
               "CHROM_B\tPOS_B\tID_B\tREF_B\tALT_B\tMAJ_B\tNONMAJ_B\tNONMAJ_FREQ_B\tUNPHASED_R2\tD\tDPRIME\n")
    for chr_a, bp_a, a, maf_a, chr_b, bp_b, b, maf_b, r2, dp in rows:
        value = "%g" % float(r2)
        default.write("\t".join([chr_a, bp_a, a, chr_b, bp_b, b, value]) + "\n")
        side_a = [chr_a, bp_a, a, *alleles[a], alleles[a][0], alleles[a][1], "%g" % float(maf_a)]
        side_b = [chr_b, bp_b, b, *alleles[b], alleles[b][0], alleles[b][1], "%g" % float(maf_b)]
        wide.write("\t".join(side_a + side_b + [value, "%g" % (float(dp) / 4), "%g" % float(dp)]) + "\n")
PYTHON
zstd -q default.vcor -o default.vcor.zst
zstd -q wide.vcor -o wide.vcor.zst
printf 'chr9\t130010000\t130050000\tGENEA\nchr9\t130200000\t130260000\tGENEB\n' >genes.bed

# The PLINK 1.9 route, then each PLINK 2 combination; every network must be
# the same bytes, and so must the LD pairs (the values' texts differ only in
# form).
convert() { # DIR VARIANTS PAIRS
  mkdir "$1"
  "$prepare" --bim "$2" --ld "$3" --genes genes.bed --chromosome 9 --output-dir "$1" 2>/dev/null
  (cd "$1" && "$weighted_ld")
}
convert plink1 study.bim study.ld
checked=0
for variants in plain.pvar compressed.pvar.zst from_vcf.pvar; do
  for pairs in default.vcor default.vcor.zst wide.vcor wide.vcor.zst; do
    out="$variants-$pairs"
    convert "$out" "$variants" "$pairs"
    cmp plink1/chr9_LD_processed.txt "$out/chr9_LD_processed.txt"
    cmp <(cut -d' ' -f1,2 plink1/chr9_raw_processed.txt) <(cut -d' ' -f1,2 "$out/chr9_raw_processed.txt")
    cmp <(cut -d' ' -f1,2 plink1/chr9_LD_unweighted.txt) <(cut -d' ' -f1,2 "$out/chr9_LD_unweighted.txt")
    checked=$((checked + 1))
  done
done
lines=$(wc -l <plink1/chr9_LD_processed.txt)
[ "$lines" -gt 1000 ]
# The SNP list's third field is REF/ALT from a .pvar, A1/A2 from a .bim.
head -1 plain.pvar-default.vcor/chr9_raw_processed.txt | grep -q '^rs200001 130002000 [^/ ]*/[^/ ]*$'
echo "checked $checked PLINK 2 combinations against PLINK 1.9's network of $lines lines"
