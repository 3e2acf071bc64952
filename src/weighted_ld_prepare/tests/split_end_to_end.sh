#!/usr/bin/env bash
# --split on a chromosome far over weighted_ld's 2000 SNPs: PLINK 1.9's r²
# of 5000 simulated SNPs (fixed seed), cut into parts that weighted_ld
# converts one by one. Their outputs joined in part order must equal a plain
# reading of all the pairs with no SNP limit, for the table as PLINK wrote
# it and with its pairs shuffled; the node table must list every SNP of the
# network once, in .bim order, with its weight, genes, number of pairs and
# sum of their values.
#
#   src/weighted_ld_prepare/tests/split_end_to_end.sh PREPARE_PROGRAM WEIGHTED_LD_PROGRAM
#
# Exits 77 (skipped) when plink1.9 is not installed.
set -euo pipefail
source "$(dirname "$0")/plink_test_setup.sh" "$1" "$2" plink1.9

echo "5000 snp 0.05 0.5 1.0 1.0" >simulation.txt
plink1.9 --simulate simulation.txt --simulate-ncases 60 --simulate-ncontrols 60 --seed 5 \
  --make-bed --out study >/dev/null
awk 'BEGIN {OFS = "\t"} {$1 = 9; $4 = 100000000 + NR * 1000; print}' study.bim >moved.bim && mv moved.bim study.bim
plink1.9 --bfile study --r2 --ld-window 20 --ld-window-kb 100000 --ld-window-r2 0 --out study >/dev/null
# Every other 200 kb, a gene of 90 kb; two of them overlap.
awk 'BEGIN {
  for (i = 0; i < 30; ++i) {
    start = 100000000 + i * 200000; end = start + 90000
    printf "chr9\tX\tgene\t%d\t%d\t.\t+\t.\tgene_id \"ENSG%d\"; gene_name \"G%d\";\n", start, end, i, i
  }
  printf "chr9\tX\tgene\t100050000\t100150000\t.\t+\t.\tgene_id \"ENSG99\"; gene_name \"OVERLAP\";\n"
}' >genes.gtf
(head -1 study.ld && tail -n +2 study.ld | shuf --random-source=<(yes)) >shuffled.ld

# The weighted list of every pair with no SNP limit, as weighted_ld writes
# it: the value read as a float, 0.8 - (weight - value) in double, "%f".
reference() {
  python3 - "$1" study.bim genes.gtf <<'PYTHON'
import struct, sys
ld_path, bim_path, gtf_path = sys.argv[1:]
position = {line.split()[1]: int(line.split()[3]) for line in open(bim_path)}
genes = [(int(f[3]), int(f[4])) for f in (line.split("\t") for line in open(gtf_path))]
weight = {name: 0.8 if any(s <= p <= e for s, e in genes) else 0.4 for name, p in position.items()}
out = []
rows = open(ld_path).read().splitlines()
assert rows[0].split() == ["CHR_A", "BP_A", "SNP_A", "CHR_B", "BP_B", "SNP_B", "R2"], rows[0]
for row in rows[1:]:
    _, _, a, _, _, b, r2 = row.split()
    value = struct.unpack("f", struct.pack("f", float(r2)))[0]
    out.append("%s %s %f\n%s %s %f\n" % (a, b, 0.8 - (weight[b] - value), b, a, 0.8 - (weight[a] - value)))
sys.stdout.write("".join(out))
PYTHON
}

for table in study.ld shuffled.ld; do
  rm -rf parts joined.txt
  "$prepare" --bim study.bim --ld $table --genes genes.gtf --chromosome 9 --split --output-dir parts \
    --node-table nodes.tsv 2>summary.txt
  # The README's loop.
  for part in parts/part-*/; do
    (cd "$part" && "$weighted_ld")
    cat "$part/chr9_LD_processed.txt" >>joined.txt
  done
  parts=$(ls -d parts/part-* | wc -l)
  grep -q "; parts: $parts\$" summary.txt
  [ "$parts" -ge 3 ] || { echo "$table: only $parts parts"; exit 1; }
  for part in parts/part-*/; do
    snps=$(wc -l <"$part/chr9_raw_processed.txt")
    [ "$snps" -le 2000 ] || { echo "$part: $snps SNPs"; exit 1; }
    cmp "$part/chr9_gene_processed.txt" parts/part-0001/chr9_gene_processed.txt
  done
  reference $table >expected.txt
  cmp joined.txt expected.txt
  # The node table: every SNP of the pairs once, in .bim order.
  tail -n +2 $table | awk '{print $3; print $6}' | sort -u >network_snps.txt
  awk 'NR == FNR {keep[$1] = 1; next} $2 in keep {print $2}' network_snps.txt study.bim >expected_nodes.txt
  cmp <(tail -n +2 nodes.tsv | cut -f1) expected_nodes.txt
  # Its degree and value_sum: each SNP's pairs counted, and their values
  # added in table order as doubles, written with six decimals.
  python3 - $table <<'PYTHON' >expected_counts.txt
import sys
degree, value_sum = {}, {}
for row in open(sys.argv[1]).read().splitlines()[1:]:
    _, _, a, _, _, b, r2 = row.split()
    for name in {a, b}:
        degree[name] = degree.get(name, 0) + 1
        value_sum[name] = value_sum.get(name, 0.0) + float(r2)
for name in open("expected_nodes.txt").read().split():
    print("%s\t%d\t%.6f" % (name, degree[name], value_sum[name]))
PYTHON
  cmp <(tail -n +2 nodes.tsv | cut -f1,5,6) expected_counts.txt
  echo "$table: $parts parts, $(wc -l <joined.txt) lines equal to the reading of all pairs"
done
# The node table's weights are those weighted_ld gave: 0.8 exactly for the
# SNPs in a gene, whose names it lists; the overlap lists both genes.
awk -F'\t' 'NR > 1 && ($3 == "0.8") != ($4 != ".") {print "row " NR ": " $0; bad = 1} END {exit bad}' nodes.tsv
grep -q $'\t0.8\tG0,OVERLAP\t' nodes.tsv
[ "$(head -1 nodes.tsv)" = $'snp\tposition\tweight\tgenes\tdegree\tvalue_sum\tgene_keys' ]
