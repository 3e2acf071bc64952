#!/usr/bin/env bash
# Times weighted_ld_plot and weighted_ld_export on the sizes they must take:
#   part        a full part, 2000 SNPs and 100,000 pairs (with 60 genes), as
#               a set folder with weighted_ld's output: the locus picture as
#               PNG, SVG and PDF (the strongest 5,000 arcs), and with every
#               arc, the interactive page (.html), the graph as GraphML and
#               GEXF, and the genome-browser track (.bedpe.gz);
#   chromosome  a node table of a whole chromosome, 274,054 SNPs: the
#               overview as PNG, SVG and PDF;
#   region      a dense 1 Mb region, 6,048 SNPs and 392,116 pairs in 8
#               --split parts (weighted_ld_prepare and weighted_ld on
#               PLINK-like tables): the arcs (at most 5,000 drawn), the
#               heatmap and both, with and without a reference SNP; the
#               page (the 100,000 strongest pairs) and the track.
# The data are made by bench/picture_data.py (fixed seeds) under
# bench/data/pictures/. Prints the median wall time of RUNS runs of each
# command (default 3), the median CPU time (user + system: on a shared
# machine, the steadier figure), the largest peak RSS (/usr/bin/time) and
# the size of what it wrote. Needs cmake, g++, python3-matplotlib, python3-networkx,
# python3-pysam and /usr/bin/time.
#
#   bench/pictures.sh [RUNS]
set -euo pipefail
runs=${1:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
data=$root/bench/data/pictures

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target weighted_ld weighted_ld_prepare >/dev/null
mkdir -p "$data/part"
if [ ! -s "$data/part/chr9_LD_processed.txt" ]; then
  /usr/bin/python3 "$root/bench/picture_data.py" set "$data/part"
  (cd "$data/part" && "$build/weighted_ld")
fi
[ -s "$data/nodes.tsv" ] || /usr/bin/python3 "$root/bench/picture_data.py" nodes "$data/nodes.tsv"
if [ ! -s "$data/region/parts/part-0008/chr9_LD_processed.txt" ]; then
  rm -rf "$data/region" && mkdir -p "$data/region"
  /usr/bin/python3 "$root/bench/picture_data.py" region "$data/region"
  "$build/weighted_ld_prepare" --bim "$data/region/region.bim" --ld "$data/region/region.ld" \
    --genes "$data/region/genes.bed" --chromosome 9 --split --output-dir "$data/region/parts" 2>/dev/null
  for part in "$data/region/parts"/part-*/; do (cd "$part" && "$build/weighted_ld"); done
fi

source "$root/bench/median.sh"

# One command, runs times: "median_wall median_cpu peak_kib bytes_written".
measure() { # output command...
  local output=$1 walls="" cpus="" peak=0 start end cpu kib
  shift
  for ((r = 0; r < runs; r++)); do
    start=$(date +%s%N)
    /usr/bin/time -f "%U %S %M" -o "$data/.time" "$@"
    end=$(date +%s%N)
    walls+="$(awk -v n=$((end - start)) 'BEGIN {print n / 1e9}') "
    read -r user system kib <"$data/.time"
    cpus+="$(awk -v u=$user -v s=$system 'BEGIN {print u + s}') "
    [ "$kib" -gt "$peak" ] && peak=$kib
  done
  echo "$(tr ' ' '\n' <<<"$walls" | grep . | median) $(tr ' ' '\n' <<<"$cpus" | grep . | median) $peak" \
    "$(stat -c %s "$output")"
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "medians of $runs runs, wall and CPU seconds; peak RSS is the largest of the runs"
printf '%-11s %-48s %7s %7s %11s %10s\n' data command wall cpu "peak RSS" written
row() { # data label output command...
  local what=$1 label=$2
  shift 2
  read -r wall cpu kib bytes < <(measure "$@")
  printf '%-11s %-48s %7.2f %7.2f %7.0f MiB %7.1f MB\n' "$what" "$label" "$wall" "$cpu" \
    "$(awk -v k=$kib 'BEGIN {print k / 1024}')" "$(awk -v b=$bytes 'BEGIN {print b / 1e6}')"
}
for format in png svg pdf; do
  row part "weighted_ld_plot .$format" "$data/part.$format" \
    "$build/weighted_ld_plot" "$data/part" -o "$data/part.$format" --chromosome-name 9 --label-top 5
done
for format in png svg; do
  row part "weighted_ld_plot --most-arcs 0 .$format" "$data/part.all.$format" \
    "$build/weighted_ld_plot" "$data/part" -o "$data/part.all.$format" --chromosome-name 9 --most-arcs 0
done
for format in graphml gexf; do
  row part "weighted_ld_export .$format" "$data/part.$format" \
    "$build/weighted_ld_export" "$data/part" -o "$data/part.$format"
done
row part "weighted_ld_plot .html" "$data/part.html" \
  "$build/weighted_ld_plot" "$data/part" -o "$data/part.html" --chromosome-name 9
row part "weighted_ld_export .bedpe.gz" "$data/part.bedpe.gz" \
  "$build/weighted_ld_export" "$data/part" -o "$data/part.bedpe.gz" --chromosome-name chr9
for format in png svg pdf; do
  row chromosome "weighted_ld_plot --chromosome .$format" "$data/overview.$format" \
    "$build/weighted_ld_plot" --chromosome "$data/nodes.tsv" -o "$data/overview.$format" --chromosome-name 9
done
for case in "arcs png" "arcs svg" "heatmap png" "heatmap svg" "heatmap pdf" "both png"; do
  read -r style format <<<"$case"
  row region "weighted_ld_plot --style $style .$format" "$data/region.$style.$format" \
    "$build/weighted_ld_plot" "$data/region/parts" -o "$data/region.$style.$format" --chromosome-name 9 --style "$style"
done
row region "weighted_ld_plot --style both --reference .png" "$data/region.reference.png" \
  "$build/weighted_ld_plot" "$data/region/parts" -o "$data/region.reference.png" --chromosome-name 9 --style both \
  --reference rs30051000,rs30085000
row region "weighted_ld_plot .html" "$data/region.html" \
  "$build/weighted_ld_plot" "$data/region/parts" -o "$data/region.html" --chromosome-name 9
row region "weighted_ld_export .bedpe.gz" "$data/region.bedpe.gz" \
  "$build/weighted_ld_export" "$data/region/parts" -o "$data/region.bedpe.gz" --chromosome-name chr9
