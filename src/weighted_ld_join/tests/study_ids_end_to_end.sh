#!/usr/bin/env bash
# A study with every kind of variant ID, from genotypes to the network:
# 4500 SNPs of 300 people with realistic LD (bench/simulate_study.py, fixed
# seed), their IDs then set as real data has them: long chr:pos:ref:alt IDs
# of indels, '.', merged rsIDs listed twice at different positions, and
# multi-allelic sites split into two records of one ID and one position.
#
# The renamed variant list (weighted_ld_prepare --renamed-bim), PLINK 1.9's
# r² on it, weighted_ld_prepare --split, weighted_ld on each part and
# weighted_ld_join give a network that must equal the weighting of PLINK's
# own table, pair by pair, with every long ID back verbatim (in the network
# and the node table) and the aliases only inside the parts. PLINK's table
# of the list as it is names the split sites ambiguously, which is an error;
# without them, it gives the same network as the renamed list's table. The
# Python commands read the parts with the study names, and their recovered
# r² is the table's, as weighted_ld rounds it.
#
#   study_ids_end_to_end.sh PREPARE WEIGHTED_LD JOIN BUILD_DIR
#
# Exits 77 (skipped) when plink1.9 is not installed.
set -euo pipefail
tests=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$tests/../../.." && pwd)
join=$(realpath "$3")
build=$(realpath "$4")
source "$root/src/weighted_ld_prepare/tests/plink_test_setup.sh" "$1" "$2" plink1.9
fail() { echo "FAILED: $*"; exit 1; }

python3 "$root/bench/simulate_study.py" --people 300 --snps 4500 --chromosomes 9 --seed 7 --out study \
  --genes genes.gtf
# The IDs, in this order of precedence: a split site (the record after every
# 97th takes its position and ID, with another ALT); a long indel ID (REF of
# 12 bases); '.' (every other one with a REF of 15 bases, so that its name
# is long too); an rsID merged into another at a later position.
awk 'BEGIN {OFS = "\t"}
  NR % 97 == 5 {split_id = "rs55" NR; split_position = $4; $2 = split_id; print; next}
  NR % 97 == 6 {$2 = split_id; $4 = split_position; $5 = "T"; print; next}
  NR % 7 == 3 {$6 = "ACGTTGCAACGT"; $5 = "A"; $2 = "chr9:" $4 ":" $6 ":" $5; print; next}
  NR % 11 == 4 {$2 = "."; if (NR % 2 == 0) $6 = "ACGTACGTACGTACG"; print; next}
  NR % 13 == 2 || NR % 13 == 9 {$2 = "rs77" int(NR / 13); print; next}
  {print}' study.bim >ids.bim


"$prepare" --bim ids.bim --renamed-bim renamed.bim 2>renamed_summary.txt
dots=$(awk '$2 == "." {n++} END {print n}' ids.bim)
grep -q "renamed: $dots with ID '.', " renamed_summary.txt || fail "the renamed list's summary: $(cat renamed_summary.txt)"
[ "$(cut -f1,3- renamed.bim)" = "$(cut -f1,3- ids.bim)" ] || fail "the renamed list changed more than the IDs"
[ "$(cut -f2 renamed.bim | sort | uniq -d | wc -l)" = 0 ] || fail "the renamed list repeats IDs"

ld_options=(--r2 --ld-window 10 --ld-window-kb 1000 --ld-window-r2 0)
plink1.9 --bed study.bed --bim renamed.bim --fam study.fam "${ld_options[@]}" --out renamed >/dev/null
plink1.9 --bed study.bed --bim ids.bim --fam study.fam "${ld_options[@]}" --out original >/dev/null

# The weighted list of a table's pairs with no SNP limit, as weighted_ld
# writes it, by the names of the table: the value read as a float, 0.8 -
# (weight - value) in double, "%f".
reference() { # TABLE BIM
  python3 - "$1" "$2" genes.gtf <<'PYTHON'
import struct, sys
ld_path, bim_path, gtf_path = sys.argv[1:]
position = {line.split()[1]: int(line.split()[3]) for line in open(bim_path)}
genes = [(int(f[3]), int(f[4])) for f in (line.split("\t") for line in open(gtf_path)) if f[2] == "gene"]
weight = {name: 0.8 if any(s <= p <= e for s, e in genes) else 0.4 for name, p in position.items()}
out = []
for row in open(ld_path).read().splitlines()[1:]:
    _, _, a, _, _, b, r2 = row.split()
    value = struct.unpack("f", struct.pack("f", float(r2)))[0]
    out.append("%s %s %f\n%s %s %f\n" % (a, b, 0.8 - (weight[b] - value), b, a, 0.8 - (weight[a] - value)))
sys.stdout.write("".join(out))
PYTHON
}

network() { # BIM TABLE NAME: parts in NAME/, network NAME.txt
  "$prepare" --bim "$1" --ld "$2" --genes genes.gtf --chromosome 9 --split --output-dir "$3" \
    --node-table "$3.nodes.tsv" 2>"$3.summary.txt"
  for part in "$3"/part-*/; do (cd "$part" && "$weighted_ld"); done
  "$join" "$3" -o "$3.txt"
}

network ids.bim renamed.ld parts
parts=$(ls -d parts/part-* | wc -l)
[ "$parts" -ge 3 ] || fail "only $parts parts"
reference renamed.ld renamed.bim >expected.txt
cmp parts.txt expected.txt || fail "the joined network differs from the weighting of PLINK's table"
"$join" parts -o parts.txt.gz
gzip -dc parts.txt.gz | cmp - parts.txt || fail "the gzip network differs"
if command -v zstd >/dev/null; then
  "$join" parts -o parts.txt.zst
  zstd -qdc parts.txt.zst | cmp - parts.txt || fail "the zstd network differs"
fi

# Every long ID of PLINK's table is back verbatim, in the network and the
# node table; inside the parts it was an alias, which never leaves them.
tail -n +2 renamed.ld | awk '{print $3; print $6}' | sort -u >table_ids.txt
awk 'length($0) > 19' table_ids.txt >long_ids.txt
long=$(wc -l <long_ids.txt)
[ "$long" -ge 500 ] || fail "only $long long IDs in the table"
awk '{print $1; print $2}' parts.txt | sort -u >network_ids.txt
cmp network_ids.txt table_ids.txt || fail "the network's SNPs are not the table's"
tail -n +2 parts.nodes.tsv | cut -f1 | sort >node_ids.txt
cmp node_ids.txt table_ids.txt || fail "the node table's SNPs are not the table's"
cut -f2 parts/part-*/chr9_snp_names.txt | sort -u | cmp - long_ids.txt || fail "the alias tables' names"
aliases=$(cat parts/part-*/chr9_raw_processed.txt | grep -c '^@')
[ "$aliases" -ge "$long" ] || fail "$aliases aliases in the parts for $long long IDs"
! grep -q '@' parts.txt parts.nodes.tsv || fail "an alias left the parts"

# PLINK's table of the list as it is: '.' and the merged rsIDs are found by
# position, the split sites cannot be; without their rows it gives the
# network of the renamed list's table, row for row.
status=0
"$prepare" --bim ids.bim --ld original.ld --genes genes.gtf --chromosome 9 --split --output-dir refused \
  2>refused.txt || status=$?
[ $status = 1 ] && grep -q "lists that ID 2 times at that position" refused.txt ||
  fail "the split sites were not refused ($status): $(cat refused.txt)"
[ "$(wc -l <original.ld)" = "$(wc -l <renamed.ld)" ] || fail "PLINK's two tables differ in length"
split_ids=$(awk 'NR % 97 == 5 {print $2}' ids.bim | paste -sd'|')
awk -v ids="^($split_ids)\$" 'NR == 1 || ($3 !~ ids && $6 !~ ids) {print NR}' original.ld >kept_rows.txt
for table in original renamed; do
  awk 'NR == FNR {keep[$1] = 1; next} FNR in keep' kept_rows.txt $table.ld >$table.kept.ld
done
[ "$(awk '{print $7}' original.kept.ld)" = "$(awk '{print $7}' renamed.kept.ld)" ] || fail "PLINK's values differ"
network ids.bim original.kept.ld by_position
network ids.bim renamed.kept.ld by_name
cmp by_position.txt by_name.txt || fail "PLINK's table of the list as it is gives another network"

# The Python commands read the parts with the study names, and recover each
# pair's r² as weighted_ld rounds the table's value.
"$build/weighted_ld_export" parts -o parts.graphml
python3 - parts.graphml renamed.ld network_ids.txt <<'PYTHON'
import struct, sys
import xml.etree.ElementTree as tree
graphml, table, names = sys.argv[1:]
ns = {"g": "http://graphml.graphdrawing.org/xmlns"}
root = tree.parse(graphml).getroot()
keys = {key.get("id"): key.get("attr.name") for key in root.findall("g:key", ns)}
graph = root.find("g:graph", ns)
nodes = sorted(node.get("id") for node in graph.findall("g:node", ns))
assert nodes == open(names).read().split(), "the GraphML's nodes are not the study names"
ld = {}
for edge in graph.findall("g:edge", ns):
    data = {keys[d.get("key")]: d.text for d in edge.findall("g:data", ns)}
    ld[edge.get("source"), edge.get("target")] = data["ld"]
for row in open(table).read().splitlines()[1:]:
    _, _, a, _, _, b, r2 = row.split()
    rounded = "%f" % struct.unpack("f", struct.pack("f", float(r2)))[0]
    for edge in ((a, b), (b, a)):
        assert "%f" % float(ld[edge]) == rounded, (edge, ld[edge], r2)
print("%d SNPs and %d directed pairs in the GraphML, with the study names and PLINK's r2" % (len(nodes), len(ld)))
PYTHON
echo "$parts parts; $(wc -l <parts.txt) lines equal to the weighting of PLINK's table; $long long IDs back verbatim"
