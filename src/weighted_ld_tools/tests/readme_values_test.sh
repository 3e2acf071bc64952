#!/usr/bin/env bash
# The README's section "What the values mean" on the locus it describes
# (doc/locus_set.sh): its Python blocks run as written on the locus's
# GraphML, in order; the paths they find use a distance that is never longer
# for stronger LD; and its figures are the locus's: the pair whose r² it
# gives from PLINK's --r2 and --ld, and the mean values of the edges into
# SNPs in genes and outside them.
#
#   src/weighted_ld_tools/tests/readme_values_test.sh BUILD_DIR PYTHON3
#
# Exits 77 (skipped) when plink1.9, or networkx or igraph for PYTHON3, is not
# installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(realpath "$1")
python=$2
if ! command -v plink1.9 >/dev/null; then
  echo "skipped: plink1.9 is not installed (Debian: plink1.9)"
  exit 77
fi
for library in networkx igraph; do
  if ! "$python" -c "import $library" 2>/dev/null; then
    echo "skipped: $library is not installed for $python (Debian: python3-$library)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$root/doc/locus_set.sh" "$build" "$work"
cd "$work"
"$build/weighted_ld_export" set -o network.graphml

# The pair the README names, with its two r² values.
read -r a b r2 ld < <(sed -n '/^## What the values mean/,/^## Pictures/p' "$root/README.md" | tr -d '\n' |
  grep -o '(`rs[0-9]*` and *`rs[0-9]*`: [0-9.]* from `--r2`, [0-9.]* from `--ld`)' |
  sed 's/[^ ]* *`\(rs[0-9]*\)` and *`\(rs[0-9]*\)`: \([0-9.]*\) from `--r2`, \([0-9.]*\) from `--ld`)/\1 \2 \3 \4/') || true
[ -n "${ld:-}" ] || { echo "README.md: no pair with its r² from --r2 and --ld in 'What the values mean'"; exit 1; }
zcat locus.ld.gz | awk -v a="$a" -v b="$b" -v r2="$r2" '$3 == a && $6 == b && $7 == r2 {found = 1} END {exit !found}' ||
  { echo "README.md: $a $b: --r2 gives $(zcat locus.ld.gz | awk -v a="$a" -v b="$b" '$3 == a && $6 == b {print $7}'), not $r2"; exit 1; }
plink1.9 --bfile locus --ld "$a" "$b" --out pair >/dev/null
grep -q "R-sq = $ld " pair.log || { echo "README.md: $a $b: --ld gives $(grep -o 'R-sq = [^ ]*' pair.log), not $ld"; exit 1; }

"$python" - "$root/README.md" <<'PYTHON'
import re
import sys

text = open(sys.argv[1]).read()
section = text[text.index("## What the values mean"):text.index("## Pictures")]
blocks = [re.sub(r"(?m)^  ", "", block) for block in re.findall(r"```python\n(.*?)```", section, re.S)]
into = re.search(r"the edges into SNPs in genes average ([0-9]+\.[0-9]+) and those into intergenic SNPs ([0-9]+\.[0-9]+)",
                 section.replace("\n  ", " "))
assert len(blocks) == 4 and into, "README.md: the section's python blocks or figures are not where they were"
names = {}
for number, block in enumerate(blocks):
    exec(block, names)
    if number == 1:
        import networkx as nx
        network, a, b = names["network"], names["a"], names["b"]
        # Every weight a path is found by is a distance: never negative,
        # and into SNPs of one kind (in genes, or outside), never longer for
        # a stronger LD.
        keys = {k for _, _, data in network.edges(data=True) for k in data} - {"value", "ld"}
        assert keys, "README.md: no distance for the paths"
        for key in keys:
            for kind in (True, False):
                by_ld = sorted((data["ld"], data[key]) for _, target, data in network.edges(data=True)
                               if network.nodes[target]["in_gene"] is kind)
                assert all(d >= 0 for _, d in by_ld), key
                assert all(d1 >= d2 for (_, d1), (_, d2) in zip(by_ld, by_ld[1:])), \
                    "README.md: the weight %r is longer for a stronger LD" % key
        steps = names["steps"]
        assert steps[0] == a and steps[-1] == b and len(steps) > 3, steps
        mean = lambda values: sum(values) / len(values)
        in_gene = [data["value"] for _, target, data in network.edges(data=True) if network.nodes[target]["in_gene"]]
        outside = [data["value"] for _, target, data in network.edges(data=True) if not network.nodes[target]["in_gene"]]
        figures = ("%.3f" % mean(in_gene), "%.3f" % mean(outside))
        assert figures == into.groups(), (figures, into.groups())
print("README's blocks ran; %s to %s: %d steps; into genes %s, outside %s" %
      (a, b, len(steps) - 1, *into.groups()))
PYTHON
echo "README's pair $a $b: $r2 from --r2, $ld from --ld, as PLINK 1.9 gives them"
