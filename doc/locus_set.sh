#!/usr/bin/env bash
# The README's locus as a set folder: genotypes simulated with LD blocks
# (doc/simulate_locus.py), PLINK 1.9's r² between them, eight genes,
# weighted_ld_prepare and weighted_ld. doc/pictures.sh draws it; the README's
# figures about it are checked on it (src/weighted_ld_tools/tests/
# readme_values_test.sh).
#
#   doc/locus_set.sh BUILD_DIR FOLDER
#
# FOLDER is made, and holds the PLINK files (locus.*), genes.bed and the set
# in FOLDER/set. Needs plink1.9.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
mkdir -p "$2" && cd "$2"
/usr/bin/python3 "$root/doc/simulate_locus.py" locus
plink1.9 --file locus --make-bed --out locus >/dev/null
plink1.9 --bfile locus --r2 gz --ld-window 99999 --ld-window-kb 1000 --ld-window-r2 0.2 --out locus >/dev/null
cat >genes.bed <<'BED'
chr9	130020000	130110000	GENEA
chr9	130150000	130190000	GENEB
chr9	130180000	130330000	GENEC
chr9	130400000	130420000	GENED
chr9	130560000	130700000	GENEE
chr9	130610000	130625000	GENEF
chr9	130820000	130905000	GENEG
chr9	130940000	130942000	GENEH
BED
"$build/weighted_ld_prepare" --bim locus.bim --ld locus.ld.gz --genes genes.bed --chromosome 9 \
  --output-dir set 2>/dev/null
(cd set && "$build/weighted_ld")
