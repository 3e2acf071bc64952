#!/usr/bin/env bash
# How the SNP naming scheme moves weighted_ld's cost: the 1M set of
# bench/run.sh with its 2000 SNPs renamed the ways pipelines name them, and
# for each scheme the instructions per LD record that callgrind counts (the
# total on the 1M pairs less the total with an empty LD file, over 1e6), and
# their ratio to the rsID scheme's.
#
#   bench/naming_schemes.sh [SCHEME...]      (default: every scheme)
#
# Needs cmake, g++, libgtest-dev (for the test-side data generator), awk and
# valgrind. Writes its data under bench/data/names/ (about 40 MB a scheme).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
data=$root/bench/data/names
program=$build/weighted_ld

# Each scheme: the name of SNP i (1 to 2000, in position order) at position
# p, with alleles r and a; an awk expression. "rsid" keeps the generator's.
declare -A scheme=(
  [rsid]='old'
  [chr:pos]='"9:" p'
  [chr:pos:ref:alt]='"chr9:" p ":" r ":" a'
  [chr_pos_ref_alt]='"9_" p "_" r "_" a'
  [AX-]='"AX-" (11000000 + i * 37717 % 89000000)'
  [kgp]='"kgp" (2000000 + i * 5441 % 20000000)'
  [index]='i'
  [padded]='sprintf("SNP%06d", i)'
  [N_snp]='i "_snp"'
  [word-high-digits]='sprintf("snp_%04d", i)'
  [word-1-digits]='sprintf("variant_1234%04d", i)'
  [consecutive-pos]='"chr9:" (130000000 + i)'
  [prefix-16]='sprintf("chr9_region_0001%c%02d", 97 + int((i - 1) / 100), (i - 1) % 100)'
  [prefix-15]='sprintf("1000G_chr9_snp_%04d", i)'
  [array-exm]='"exm-rs" (1000 + i * 7)'
  # Crafted against a hash that adds words: 19 bytes whose bytes 0-2 and
  # 16-18 (or 8-10) keep constant sums, byte by byte, at every name.
  [sums-0-2+16-18]='sprintf("%c%c%c_chr9_region_%c%c%c", 65 + i % 26, 65 + int(i / 26) % 26, 65 + int(i / 676),
    122 - i % 26, 122 - int(i / 26) % 26, 122 - int(i / 676))'
  [sums-0-2+8-10]='sprintf("%c%c%c_chr9_%c%c%c_region", 65 + i % 26, 65 + int(i / 26) % 26, 65 + int(i / 676),
    122 - i % 26, 122 - int(i / 26) % 26, 122 - int(i / 676))'
)
order=(rsid chr:pos chr:pos:ref:alt chr_pos_ref_alt AX- kgp index padded N_snp word-high-digits
  word-1-digits consecutive-pos prefix-16 prefix-15 array-exm sums-0-2+16-18 sums-0-2+8-10)
[ $# -gt 0 ] && order=("$@")

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target weighted_ld generate_ld_data >/dev/null

base=$data/rsid
if [ ! -s "$base/chr9_LD_unweighted.txt" ]; then
  mkdir -p "$base"
  (cd "$base" && "$build/src/weighted_ld/tests/generate_ld_data" --seed 1 --snps 2000 --genes 2000 --pairs 1000000)
fi

rename_set() { # scheme dir
  mkdir -p "$2/empty"
  cp "$base/chr9_gene_processed.txt" "$2/"
  awk -v out="$2/chr9_raw_processed.txt" '
    NR == FNR {
      i = FNR; p = $2; old = $1
      r = substr("ACGT", i % 4 + 1, 1); a = substr("GTAC", int(i / 4) % 4 + 1, 1)
      name[$1] = '"${scheme[$1]}"'
      print name[$1], $2, $3 > out
      next
    }
    {print name[$1], name[$2], $3}' "$base/chr9_raw_processed.txt" "$base/chr9_LD_unweighted.txt" \
    >"$2/chr9_LD_unweighted.txt"
}

callgrind_total() { # dir
  (cd "$1" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" 2>&1) |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

printf '%-18s %-20s %12s %9s\n' scheme "first name" "per record" "x rsid"
rsid_per_record=
for s in "${order[@]}"; do
  dir=$data/$s
  [ "$s" = rsid ] || [ "$dir/chr9_LD_unweighted.txt" -nt "$0" ] || rename_set "$s" "$dir"
  mkdir -p "$dir/empty"
  cp "$dir/chr9_raw_processed.txt" "$dir/chr9_gene_processed.txt" "$dir/empty/"
  : >"$dir/empty/chr9_LD_unweighted.txt"
  per_record=$(awk -v f="$(callgrind_total "$dir")" -v e="$(callgrind_total "$dir/empty")" \
    'BEGIN {printf "%.1f", (f - e) / 1e6}')
  [ "$s" = rsid ] && rsid_per_record=$per_record
  printf '%-18s %-20s %12s %9s\n' "$s" "$(head -c 40 "$dir/chr9_raw_processed.txt" | awk 'NR == 1 {print $1}')" \
    "$per_record" "$([ -n "$rsid_per_record" ] && awk -v a="$per_record" -v b="$rsid_per_record" 'BEGIN {printf "%.2f", a / b}')"
done
