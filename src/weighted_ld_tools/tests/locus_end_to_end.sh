#!/usr/bin/env bash
# weighted_ld_plot and weighted_ld_export on a locus from PLINK 1.9: the
# simulated genotypes of the PLINK end-to-end test (fixed seed, 160 SNPs on
# chromosome 9, 2 kb apart, three genes), weighted_ld_prepare, weighted_ld,
# then the picture as PNG, SVG and PDF and the network as GraphML. The SVG
# must hold one arc per pair and the genes' names as text; networkx and igraph
# must read the GraphML with every SNP and line, and the attributes of one
# known SNP and one known line.
#
#   src/weighted_ld_tools/tests/locus_end_to_end.sh PREPARE WEIGHTED_LD BUILD_DIR PYTHON3
#
# Exits 77 (skipped) when plink1.9, or matplotlib, networkx or igraph for
# PYTHON3, is not installed.
set -euo pipefail
tests=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$3")
python=$4
source "$tests/../../weighted_ld_prepare/tests/plink_test_setup.sh" "$1" "$2" plink1.9
for library in matplotlib networkx igraph; do
  if ! "$python" -c "import $library" 2>/dev/null; then
    echo "skipped: $library is not installed for $python (Debian: python3-$library)"
    exit 77
  fi
done

echo "160 snp 0.05 0.5 1.0 1.0" >simulation.txt
plink1.9 --simulate simulation.txt --simulate-ncases 120 --simulate-ncontrols 120 --seed 11 \
  --make-bed --out simulated >/dev/null
awk 'BEGIN {OFS = "\t"} {$1 = 9; $4 = 130000000 + NR * 2000; print}' simulated.bim >moved.bim
mv moved.bim simulated.bim
plink1.9 --bfile simulated --r2 --ld-window 20 --ld-window-kb 1000 --ld-window-r2 0 --out plain >/dev/null
printf 'chr9\t130010000\t130030000\tGENEA\nchr9\t130099999\t130100000\tGENEB\nchr9\t130200000\t130260000\tGENEC\n' \
  >genes.bed
"$prepare" --bim simulated.bim --ld plain.ld --genes genes.bed --chromosome 9 --output-dir locus 2>/dev/null
(cd locus && "$weighted_ld")

for picture in locus.png locus.svg locus.pdf; do
  "$build/weighted_ld_plot" locus -o $picture --chromosome-name 9 --label-top 3
done
"$build/weighted_ld_export" locus -o locus.graphml

"$python" - <<'PYTHON'
import xml.etree.ElementTree as ElementTree
import igraph
import networkx

pairs = [line.split() for line in open("locus/chr9_LD_unweighted.txt")]
snps = [line.split()[0] for line in open("locus/chr9_raw_processed.txt")]
first_output_line = open("locus/chr9_LD_processed.txt").readline().split()
assert len(pairs) > 1000 and len(snps) == 160, (len(pairs), len(snps))

for name, magic in (("locus.png", b"\x89PNG\r\n\x1a\n"), ("locus.pdf", b"%PDF-")):
    assert open(name, "rb").read(len(magic)) == magic, name
svg = ElementTree.parse("locus.svg").getroot()
ns = "{http://www.w3.org/2000/svg}"
# Each arc is a curve that starts with M; an SVG holds those of one colour in one path.
arcs = next(g for g in svg.iter(ns + "g") if g.get("id") == "arcs")
drawn = sum(path.get("d").count("M") for path in arcs.iter(ns + "path"))
assert drawn == len(pairs), (drawn, len(pairs))
texts = [t.text for t in svg.iter(ns + "text")]
for gene in ("GENEA", "GENEB", "GENEC"):
    assert gene in texts, (gene, texts)
assert "chr9:130,002,000-130,320,000 (318 kb)" in texts, texts

# The known SNP: the one at 130,100,000, alone in GENEB; its degree counted here.
known = snps[49]
degree = sum(known in pair[:2] for pair in pairs)
# The known line: the output's first, from the first pair's first SNP to its second.
a, b, r2 = pairs[0]
nx_graph = networkx.read_graphml("locus.graphml")
ig_graph = igraph.Graph.Read_GraphML("locus.graphml")
for counts in ((nx_graph.number_of_nodes(), nx_graph.number_of_edges()), (ig_graph.vcount(), ig_graph.ecount())):
    assert counts == (160, 2 * len(pairs)), counts
node = nx_graph.nodes[known]
assert node == {"position": 130100000, "weight": 0.8, "in_gene": True, "genes": "GENEB", "degree": degree}, node
ig_node = ig_graph.vs.find(id=known)
assert [ig_node[k] for k in ("position", "weight", "in_gene", "genes", "degree")] == \
    [130100000, 0.8, True, "GENEB", degree], ig_node.attributes()
edge = nx_graph.edges[a, b]
assert first_output_line[:2] == [a, b] and edge["value"] == float(first_output_line[2]), (edge, first_output_line)
assert abs(edge["ld"] - float(r2)) <= 1e-6, (edge, r2)
ig_edge = ig_graph.es[ig_graph.get_eid(ig_graph.vs.find(id=a).index, ig_graph.vs.find(id=b).index)]
assert (ig_edge["value"], ig_edge["ld"]) == (edge["value"], edge["ld"]), ig_edge.attributes()
print("checked %d arcs, %d nodes and %d edges; %s: degree %d; %s -> %s: value %s, ld %s (PLINK's r2 %s)" %
      (len(pairs), len(snps), 2 * len(pairs), known, degree, a, b, edge["value"], edge["ld"], r2))
PYTHON
