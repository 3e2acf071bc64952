# Sourced by the benchmark scripts, which set build (their build folder, with
# weighted_ld and the test-side generate_ld_data built) and data: the
# deterministic LD sets they measure.
#
#   make_set NAME PAIRS [GENES]  data/NAME: weighted_ld's three files (2000
#                                SNPs, GENES genes, default 2000) and its
#                                output, also as output_sized.txt
#   make_plink_set DIR           DIR/plink: the set as PLINK would give it

make_set() { # name pairs [genes]
  local dir=$data/$1 genes=${3:-2000}
  if [ ! -s "$dir/chr9_LD_unweighted.txt" ] || [ "$(wc -l <"$dir/chr9_LD_unweighted.txt")" != "$2" ] ||
    [ "$(wc -l <"$dir/chr9_gene_processed.txt")" != "$genes" ]; then
    mkdir -p "$dir"
    (cd "$dir" && "$build/src/weighted_ld/tests/generate_ld_data" --seed 1 --snps 2000 --genes "$genes" --pairs "$2")
  fi
  (cd "$dir" && "$build/weighted_ld" && cp chr9_LD_processed.txt output_sized.txt)
}

# The 1M set as PLINK would give it: a .ld table (header, right-aligned
# columns, a blank at each line's end), a .bim, and the genes as BED.
make_plink_set() { # dir
  local dir=$1/plink
  [ "$dir/pairs.vcor.zst" -nt "$1/chr9_LD_unweighted.txt" ] && return
  mkdir -p "$dir/prepared"
  awk '{print 9 "\t" $1 "\t0\t" $2 "\tA\tG"}' "$1/chr9_raw_processed.txt" >"$dir/snps.bim"
  awk '{print "chr9\t" $4 - 1 "\t" $5 "\t" $1}' "$1/chr9_gene_processed.txt" >"$dir/genes.bed"
  awk 'NR == FNR {position[$1] = $2; next}
    FNR == 1 {printf "%6s %12s %12s %6s %12s %12s %12s \n", "CHR_A", "BP_A", "SNP_A", "CHR_B", "BP_B", "SNP_B", "R2"}
    {printf "%6s %12s %12s %6s %12s %12s %12s \n", 9, position[$1], $1, 9, position[$2], $2, $3}' \
    "$1/chr9_raw_processed.txt" "$1/chr9_LD_unweighted.txt" >"$dir/pairs.ld"
  gzip -c "$dir/pairs.ld" >"$dir/pairs.ld.gz"
  zstd -q -c "$dir/pairs.ld" >"$dir/pairs.ld.zst"
  # The same pairs as PLINK 2's table (tab-separated, a '#' header), zstd-compressed.
  awk 'BEGIN {OFS = "\t"; print "#CHROM_A", "POS_A", "ID_A", "CHROM_B", "POS_B", "ID_B", "UNPHASED_R2"}
    NR > 1 {print $1, $2, $3, $4, $5, $6, $7}' "$dir/pairs.ld" | zstd -q -c >"$dir/pairs.vcor.zst"
}
