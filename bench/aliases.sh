#!/usr/bin/env bash
# What the variant names cost: weighted_ld_prepare and weighted_ld_join on
# the 1M set of bench/run.sh (1M pairs of 2000 SNPs, PLINK's .ld table), per
# million pairs.
#
# - prepare: weighted_ld_prepare --split --node-table on the set as it is,
#   whose IDs need no alias, built from this tree and from an earlier commit
#   (before the names and aliases; built beside this one, in one run); and
#   from this tree on the same set with every ID 33 bytes long, so that each
#   one needs an alias.
# - join: weighted_ld_join of the set's converted part against cat of it,
#   with and without the aliases; and to .gz and .zst against gzip -c and
#   zstd -c of that cat.
#
# Prints callgrind's instructions (the stable figure on a shared machine),
# the median wall seconds of RUNS runs (alternating) and the largest peak
# RSS, with the ratios: the new prepare on IDs that need no alias must stay
# at most 1.1 times the old one's instructions.
#
#   bench/aliases.sh [RUNS [OLD_COMMIT]]   (default 5 runs, commit 3e9e853)
#
# Needs cmake, g++, libgtest-dev, libzstd-dev, git, gzip, zstd, valgrind and
# /usr/bin/time. Writes under bench/data/ (about 150 MB besides the 1M set).
set -euo pipefail
runs=${1:-5}
old_commit=${2:-3e9e853}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
data=$root/bench/data
work=$data/aliases
old_source=$work/old-source
old_build=$work/old-build

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target weighted_ld weighted_ld_prepare weighted_ld_join generate_ld_data >/dev/null
if [ "$(cat "$old_source/.commit" 2>/dev/null)" != "$(git -C "$root" rev-parse "$old_commit")" ]; then
  rm -rf "$old_source" && mkdir -p "$old_source"
  git -C "$root" archive "$old_commit" | tar -x -C "$old_source"
  git -C "$root" rev-parse "$old_commit" >"$old_source/.commit"
fi
cmake -S "$old_source" -B "$old_build" -DCMAKE_BUILD_TYPE=Release -DWEIGHTED_LD_TESTS=OFF >/dev/null
cmake --build "$old_build" -j2 --target weighted_ld_prepare >/dev/null
prepare=$build/weighted_ld_prepare
old_prepare=$old_build/weighted_ld_prepare
join=$build/weighted_ld_join

source "$root/bench/ld_sets.sh"
source "$root/bench/median.sh"
make_set 1m 1000000
make_plink_set "$data/1m"
# The same table and list with every ID 33 bytes long: its name, ':' and As.
mkdir -p "$work/short" "$work/long"
cp "$data/1m/plink/snps.bim" "$data/1m/plink/pairs.ld" "$data/1m/plink/genes.bed" "$work/short/"
if [ ! "$work/long/pairs.ld" -nt "$data/1m/plink/pairs.ld" ]; then
  awk 'function long(name) {name = name ":"; while (length(name) < 33) name = name "A"; return name}
    BEGIN {OFS = "\t"} FNR == NR {$2 = long($2); print >"'"$work/long/snps.bim"'"; next}
    FNR == 1 {print; next} {$3 = long($3); $6 = long($6); print}' \
    "$work/short/snps.bim" "$work/short/pairs.ld" >"$work/long/pairs.ld"
  cp "$work/short/genes.bed" "$work/long/"
fi
awk 'length($2) != 33 {exit 1}' "$work/long/snps.bim"

# The commands timed, and as callgrind runs them (RUNNER).
callgrind="valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file=$work/.callgrind"
prepare_command() { # program set [RUNNER]
  echo "rm -rf $work/$2/parts $work/$2/nodes.tsv && ${3:-} $1 --bim $work/$2/snps.bim --ld $work/$2/pairs.ld \
--genes $work/$2/genes.bed --chromosome 9 --split --output-dir $work/$2/parts --node-table $work/$2/nodes.tsv \
--allow-intergenic 2>/dev/null"
}
# The parts, converted, for the join; the old and new prepare write the same
# set where no ID needs an alias.
for set in short long; do
  eval "$(prepare_command "$prepare" $set)"
  (cd "$work/$set/parts/part-0001" && "$build/weighted_ld")
  rm -rf "$work/$set/joined_parts" && cp -rp "$work/$set/parts" "$work/$set/joined_parts"
done
eval "$(prepare_command "$old_prepare" short)"
for file in chr9_raw_processed.txt chr9_LD_unweighted.txt chr9_gene_processed.txt; do
  cmp "$work/short/parts/part-0001/$file" "$work/short/joined_parts/part-0001/$file"
done
[ "$(wc -l <"$work/long/joined_parts/part-0001/chr9_snp_names.txt")" = 2000 ]
"$join" "$work/long/joined_parts" -o "$work/long/network.txt"
[ "$(awk '{print $1; print $2}' "$work/long/network.txt" | sort -u | awk 'length($0) == 33' | wc -l)" = 2000 ]

join_command() { # set ending [RUNNER]
  echo "${3:-} $join $work/$1/joined_parts -o $work/$1/network.txt$2"
}
cat_command() { # set [compressor]
  echo "cat $work/$1/joined_parts/part-*/chr9_LD_processed.txt ${2:+| $2} >$work/$1/cat.txt"
}
declare -A commands=(
  [prepare_old]="$(prepare_command "$old_prepare" short)"
  [prepare_new]="$(prepare_command "$prepare" short)"
  [prepare_aliased]="$(prepare_command "$prepare" long)"
  [join]="$(join_command short "")"
  [join_aliased]="$(join_command long "")"
  [cat]="$(cat_command short)"
  [join_gz]="$(join_command short .gz)"
  [cat_gzip]="$(cat_command short "gzip -c")"
  [join_zst]="$(join_command short .zst)"
  [cat_zstd]="$(cat_command short "zstd -q -c")"
)
order=(prepare_old prepare_new prepare_aliased join join_aliased cat join_gz cat_gzip join_zst cat_zstd)

# One timed run: "wall_seconds peak_kib".
time_once() { # command
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/.time" sh -c "$1" >/dev/null
  end=$(date +%s%N)
  echo "$(awk -v n=$((end - start)) 'BEGIN {print n / 1e9}') $(cat "$work/.time")"
}
declare -A walls rsses wall rss instructions
for ((run = 0; run < runs; run++)); do
  for name in "${order[@]}"; do
    read -r w m < <(time_once "${commands[$name]}")
    walls[$name]+="$w "
    rsses[$name]+="$m "
  done
done
for name in "${order[@]}"; do
  wall[$name]=$(tr ' ' '\n' <<<"${walls[$name]}" | grep . | median)
  rss[$name]=$(tr ' ' '\n' <<<"${rsses[$name]}" | grep . | sort -n | tail -1)
done
# Instructions of the programs themselves (not of the shell, cat or the
# compressors), from callgrind.
declare -A counted=(
  [prepare_old]="$(prepare_command "$old_prepare" short "$callgrind")"
  [prepare_new]="$(prepare_command "$prepare" short "$callgrind")"
  [prepare_aliased]="$(prepare_command "$prepare" long "$callgrind")"
  [join]="$(join_command short "" "$callgrind")"
  [join_aliased]="$(join_command long "" "$callgrind")"
  [join_gz]="$(join_command short .gz "$callgrind")"
  [join_zst]="$(join_command short .zst "$callgrind")"
)
for name in "${!counted[@]}"; do
  sh -c "${counted[$name]}" >/dev/null
  instructions[$name]=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/.callgrind")
done

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "1M pairs of 2000 SNPs; medians of $runs runs, wall seconds; peak RSS the largest of the runs"
printf '%-16s %14s %8s %10s\n' command instructions wall "peak RSS"
for name in "${order[@]}"; do
  printf '%-16s %14s %8.3f %6.1f MiB\n' "$name" "${instructions[$name]:--}" "${wall[$name]}" \
    "$(awk -v k="${rss[$name]}" 'BEGIN {print k / 1024}')"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
echo "prepare, IDs that need no alias: new/old $(ratio "${instructions[prepare_new]}" "${instructions[prepare_old]}")x" \
  "the instructions (at most 1.1), $(ratio "${wall[prepare_new]}" "${wall[prepare_old]}")x the wall time"
echo "prepare, every ID aliased: $(ratio "${instructions[prepare_aliased]}" "${instructions[prepare_new]}")x the" \
  "instructions of IDs that need none, $(ratio "${wall[prepare_aliased]}" "${wall[prepare_new]}")x the wall time"
echo "join: $(ratio "${wall[join]}" "${wall[cat]}")x cat's wall time; every ID aliased" \
  "$(ratio "${wall[join_aliased]}" "${wall[cat]}")x; .gz $(ratio "${wall[join_gz]}" "${wall[cat_gzip]}")x cat | gzip;" \
  ".zst $(ratio "${wall[join_zst]}" "${wall[cat_zstd]}")x cat | zstd"
