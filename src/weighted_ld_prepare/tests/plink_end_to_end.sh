#!/usr/bin/env bash
# weighted_ld_prepare between PLINK 1.9 and weighted_ld: simulated genotypes
# (fixed seed) moved to chromosome 9 positions, their r² table from PLINK
# (plain and gzip-compressed, with the extra columns of with-freqs), a small
# GENCODE-style GTF and the same genes as BED; then every line weighted_ld
# writes is checked against a plain reading of PLINK's table.
#
#   src/weighted_ld_prepare/tests/plink_end_to_end.sh PREPARE_PROGRAM WEIGHTED_LD_PROGRAM
#
# Exits 77 (skipped) when plink1.9 is not installed.
set -euo pipefail
source "$(dirname "$0")/plink_test_setup.sh" "$1" "$2" plink1.9

# 180 SNPs and 240 samples, placed at chromosome 1 positions 1, 2, 3, ...;
# the first 160 go to chromosome 9, 2 kb apart, the rest to chromosome 10.
echo "180 snp 0.05 0.5 1.0 1.0" >simulation.txt
plink1.9 --simulate simulation.txt --simulate-ncases 120 --simulate-ncontrols 120 --seed 11 \
  --make-bed --out simulated >/dev/null
awk 'BEGIN {OFS = "\t"} {$1 = NR <= 160 ? 9 : 10; $4 = 130000000 + NR * 2000; print}' simulated.bim >moved.bim
mv moved.bim simulated.bim
window="--ld-window 20 --ld-window-kb 1000 --ld-window-r2 0"
plink1.9 --bfile simulated --r2 $window --out plain >/dev/null
plink1.9 --bfile simulated --r2 gz with-freqs $window --out compressed >/dev/null

cat >genes.gtf <<'GTF'
##description: a few genes in GENCODE's layout
##provider: GENCODE
chr9	HAVANA	gene	130010001	130030000	.	+	.	gene_id "ENSG00000000001.1"; gene_type "protein_coding"; gene_name "GENEA"; level 2;
chr9	HAVANA	transcript	130010001	130030000	.	+	.	gene_id "ENSG00000000001.1"; gene_type "protein_coding"; gene_name "GENEA";
chr9	HAVANA	gene	130100000	130100000	.	-	.	gene_id "ENSG00000000002.1"; gene_type "lncRNA"; gene_name "GENEB"; level 2;
chr9	HAVANA	gene	130200001	130260000	.	+	.	gene_id "ENSG00000000003.1"; gene_type "protein_coding"; gene_name "GENEC"; level 2;
chr10	HAVANA	gene	130000001	130400000	.	+	.	gene_id "ENSG00000000004.1"; gene_type "protein_coding"; gene_name "GENED"; level 2;
GTF
printf 'track name=genes\n' >genes.bed
awk -F'\t' '!/^#/ && $3 == "gene" {match($9, /gene_name "[^"]*"/); print $1 "\t" $4 - 1 "\t" $5 "\t" substr($9, RSTART + 11, RLENGTH - 12)}' \
  genes.gtf >>genes.bed

mkdir from_plain from_compressed
"$prepare" --bim simulated.bim --ld plain.ld --genes genes.gtf --chromosome chr9 --output-dir from_plain 2>plain.summary
"$prepare" --bim simulated.bim --ld compressed.ld.gz --genes genes.bed --chromosome 9 --output-dir from_compressed \
  2>compressed.summary
# The same pairs and SNPs; the annotation records skipped differ (the BED holds only genes).
cmp <(sed 's/; annotation records skipped: .*//' plain.summary) <(sed 's/; annotation records skipped: .*//' compressed.summary)
for file in chr9_raw_processed.txt chr9_LD_unweighted.txt; do cmp from_plain/$file from_compressed/$file; done
# The GTF's and the BED's genes: the same bounds.
cmp <(cut -d' ' -f4,5 from_plain/chr9_gene_processed.txt) <(cut -d' ' -f4,5 from_compressed/chr9_gene_processed.txt)
(cd from_plain && "$weighted_ld")

python3 - plain.ld simulated.bim genes.gtf from_plain/chr9_LD_processed.txt plain.summary <<'PYTHON'
import struct, sys
ld_path, bim_path, gtf_path, output_path, summary_path = sys.argv[1:]
position = {}
for line in open(bim_path):
    chromosome, name, _, bp, _, _ = line.split()
    if chromosome == "9":
        position[name] = int(bp)
genes = []
for line in open(gtf_path):
    fields = line.rstrip("\n").split("\t")
    if not line.startswith("#") and fields[0] == "chr9" and fields[2] == "gene":
        genes.append((int(fields[3]), int(fields[4])))
def weight(name):
    return 0.8 if any(start <= position[name] <= end for start, end in genes) else 0.4
def as_float(text):
    return struct.unpack("f", struct.pack("f", float(text)))[0]
expected = []
rows = [line.split() for line in open(ld_path)]
header, rows = rows[0], rows[1:]
assert header == ["CHR_A", "BP_A", "SNP_A", "CHR_B", "BP_B", "SNP_B", "R2"], header
kept = other = 0
for chr_a, _, a, chr_b, _, b, r2 in rows:
    if chr_a != "9" or chr_b != "9":
        other += 1
        continue
    kept += 1
    value = as_float(r2)
    expected.append("%s %s %f" % (a, b, 0.8 - (weight(b) - value)))
    expected.append("%s %s %f" % (b, a, 0.8 - (weight(a) - value)))
got = open(output_path).read().splitlines()
assert kept > 1000 and other > 100, (kept, other)
assert sum(weight(name) == 0.8 for name in position) > 10, "too few SNPs inside genes"
for number, (line, want) in enumerate(zip(got, expected), 1):
    assert line == want, "line %d: %r, expected %r" % (number, line, want)
assert len(got) == len(expected), (len(got), len(expected))
summary = open(summary_path).read()
snps = {name for row in rows if row[0] == "9" and row[3] == "9" for name in (row[2], row[5])}
in_genes = sum(weight(name) == 0.8 for name in snps)
want = ("weighted_ld_prepare: pairs kept: %d; pairs skipped: %d on other chromosomes, 0 with value nan or inf, "
        "0 outside the region, 0 below the minimum value; value column: R2, 0 negative; SNPs: %d, %d in genes; "
        "genes: 3; annotation records skipped: 1 on other chromosomes, 1 not genes\n" % (kept, other, len(snps), in_genes))
assert summary == want, (summary, want)
print("checked %d output lines of %d pairs" % (len(got), kept))
PYTHON
