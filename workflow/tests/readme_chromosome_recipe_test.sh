#!/usr/bin/env bash
# The README's recipes for a whole chromosome and for one locus, run as
# written on simulated genotypes, with the built programs on PATH:
#
# - the renamed variant list, PLINK on it, the loop over the parts and the
#   join, and the parallel form with xargs, each once as it is and once
#   with a weighted_ld that fails on the second part: that run must fail,
#   leave no joined network, and (the loop) convert no later part; the
#   manual page gives the same loop;
# - the locus recipe, then the Python block that loads both networks with
#   their node tables in networkx.
#
#   workflow/tests/readme_chromosome_recipe_test.sh SOURCE_DIR PREPARE_PROGRAM WEIGHTED_LD_PROGRAM
#
# Exits 77 (skipped) when plink1.9 is missing; without networkx it runs all
# but the Python block and says so.
set -euo pipefail
root=$(realpath "$1")
prepare=$(realpath "$2")
weighted_ld=$(realpath "$3")
if ! command -v plink1.9 >/dev/null; then
  echo "skipped: plink1.9 is not installed"
  exit 77
fi
# The README's blocks of the section, in order: sh, sh, sh, python.
block() { # number
  awk -v wanted="$1" '/^### A whole chromosome/ {section = 1}
    section && /^## / {exit}
    section && /^```(sh|python)$/ {count++; inside = count == wanted; next}
    inside && /^```$/ {inside = 0}
    inside' "$root/README.md"
}
chromosome_recipe=$(block 1)
parallel_recipe=$(block 2)
locus_recipe=$(block 3)
python_block=$(block 4)
for name in chromosome_recipe parallel_recipe locus_recipe python_block; do
  [ -n "${!name}" ] || { echo "README.md: no $name in the section 'A whole chromosome'"; exit 1; }
done
# The manual page's loop is the README's, the roff escapes undone.
loop=$(sed -n '/^convert_parts() {$/,/^convert_parts && /p' <<<"$chromosome_recipe")
[ -n "$loop" ] || { echo "README.md: the whole-chromosome recipe has no convert_parts loop"; exit 1; }
page_loop=$(sed -e 's/\\-/-/g; s/\\e/\\/g' "$root/doc/weighted_ld_prepare.1" |
  sed -n '/^convert_parts() {$/,/^convert_parts && /p' |
  sed 's|parts/|chr9_parts/|g; s|join parts -o network.txt|join chr9_parts -o chr9_network.txt|')
if [ "$page_loop" != "$loop" ]; then
  echo "doc/weighted_ld_prepare.1's loop over the parts differs from the README's:"
  diff <(echo "$loop") <(echo "$page_loop") || true
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir bin failing
ln -s "$prepare" bin/weighted_ld_prepare
ln -s "$weighted_ld" bin/weighted_ld
ln -s "$(dirname "$prepare")/weighted_ld_join" bin/weighted_ld_join
cat >failing/weighted_ld <<EOF
#!/bin/sh
case \$PWD in */part-0002) echo "weighted_ld: chr9_LD_unweighted.txt:1: broken on purpose" >&2; exit 1 ;; esac
exec "$weighted_ld"
EOF
chmod +x failing/weighted_ld
source "$root/workflow/tests/simulated_study.sh"
# The recipes' annotation, with a CDKN2A among chromosome 9's genes.
{
  zcat genes.gtf.gz
  printf 'chr9\tHAVANA\tgene\t10500001\t10540000\t.\t+\t.\tgene_id "ENSG00000147889"; gene_type "protein_coding"; gene_name "CDKN2A";\n'
} | gzip >gencode.annotation.gtf.gz
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}
run() { # bin_folder recipe
  PATH=$work/$1:$work/bin:$PATH bash -c "$2" >run.out 2>run.err
}

# The recipe as it is: the whole network, every part joined.
run bin "$chromosome_recipe" || fail "the whole-chromosome recipe failed: $(cat run.err)"
parts=$(ls -d chr9_parts/part-* | wc -l)
[ "$parts" -ge 3 ] || fail "only $parts parts: too few to test the loop"
cat chr9_parts/part-*/chr9_LD_processed.txt >expected_network.txt
cmp -s chr9_network.txt expected_network.txt || fail "the recipe's network is not its parts joined"

# With a failing second part: a nonzero status, the part's error, no
# network, and no later part converted.
rm -rf chr9_parts chr9_network.txt chr9_nodes.tsv chr9.*
if run failing "$chromosome_recipe"; then fail "the whole-chromosome recipe succeeded with a failing part"; fi
grep -q "broken on purpose" run.err || fail "the failing part's error is not shown: $(cat run.err)"
[ ! -e chr9_network.txt ] || fail "the whole-chromosome recipe joined a network with a failing part"
[ -e chr9_parts/part-0001/chr9_LD_processed.txt ] || fail "the first part was not converted"
[ ! -e chr9_parts/part-0003/chr9_LD_processed.txt ] || fail "the loop went on after the failing part"

# The parallel form on the same parts, each part's output removed first.
rm -f chr9_parts/part-*/chr9_LD_processed.txt chr9_network.txt
if run failing "$parallel_recipe"; then fail "the parallel recipe succeeded with a failing part"; fi
grep -q "broken on purpose" run.err || fail "the parallel recipe does not show the failing part's error"
[ ! -e chr9_network.txt ] || fail "the parallel recipe joined a network with a failing part"
rm -f chr9_parts/part-*/chr9_LD_processed.txt
run bin "$parallel_recipe" || fail "the parallel recipe failed: $(cat run.err)"
cmp -s chr9_network.txt expected_network.txt || fail "the parallel recipe's network differs from the loop's"

run bin "$locus_recipe" || fail "the locus recipe failed: $(cat run.err)"
[ -s cdkn2a/chr9_LD_processed.txt ] && [ -s cdkn2a_nodes.tsv ] || fail "the locus recipe wrote no network or node table"

# Debian's python3, where another python3 comes first on PATH without networkx.
python=python3
python3 -c 'import networkx' 2>/dev/null || python=/usr/bin/python3
if $python -c 'import networkx' 2>/dev/null; then
  $python -c "$python_block" >python.out || fail "the README's networkx block failed"
  nodes=$(($(wc -l <cdkn2a_nodes.tsv) - 1))
  edges=$(wc -l <cdkn2a/chr9_LD_processed.txt)
  [ "$(cat python.out)" = "$nodes SNPs around CDKN2A, $edges directed pairs" ] ||
    fail "the networkx block printed '$(cat python.out)', not '$nodes SNPs around CDKN2A, $edges directed pairs'"
else
  echo "the networkx block not run: python3-networkx is not installed"
fi
[ $failed = 0 ] || exit 1
echo "whole chromosome: $parts parts; the loop and xargs stop at a failing part; the locus recipe and networkx as written"
