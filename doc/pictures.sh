#!/usr/bin/env bash
# Draws the README's pictures with weighted_ld_plot:
#   doc/locus.png                a locus of simulated genotypes with LD blocks
#                                (doc/simulate_locus.py), through PLINK 1.9's
#                                r² (the pairs of 0.2 or more),
#                                weighted_ld_prepare and weighted_ld
#                                (doc/locus_set.sh);
#   doc/locus_heatmap.png        the same locus with all its pairs, as the LD
#                                heatmap (--style heatmap);
#   doc/locus_reference.png      all its pairs again, as arcs (the 5,000
#                                strongest) with two reference SNPs;
#   doc/chromosome_overview.png  the overview of a made-up node table of a
#                                whole chromosome, 274,054 SNPs
#                                (bench/picture_data.py nodes).
# Each is drawn at 110 dots per inch and stored with 256 colours (Pillow,
# which python3-matplotlib brings), so that it stays under 200 KB.
#
#   doc/pictures.sh [BUILD_DIR]      (default build; needs plink1.9)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

bash "$root/doc/locus_set.sh" "$build" .
"$build/weighted_ld_plot" set -o locus.png --chromosome-name 9 --label-top 5 --dpi 110
plink1.9 --bfile locus --r2 gz --ld-window 99999 --ld-window-kb 1000 --ld-window-r2 0 --out all >/dev/null
"$build/weighted_ld_prepare" --bim locus.bim --ld all.ld.gz --genes genes.bed --chromosome 9 \
  --output-dir all 2>/dev/null
(cd all && "$build/weighted_ld")
"$build/weighted_ld_plot" all -o locus_heatmap.png --chromosome-name 9 --style heatmap --dpi 110
"$build/weighted_ld_plot" all -o locus_reference.png --chromosome-name 9 --reference rs5003109,rs5009177 --dpi 110

/usr/bin/python3 "$root/bench/picture_data.py" nodes nodes.tsv
"$build/weighted_ld_plot" --chromosome nodes.tsv -o chromosome_overview.png --chromosome-name 9 --ld-cutoff 0.2 \
  --dpi 110

for picture in locus.png locus_heatmap.png locus_reference.png chromosome_overview.png; do
  /usr/bin/python3 -c 'import sys
from PIL import Image
Image.open(sys.argv[1]).convert("RGB").quantize(256, method=Image.Quantize.FASTOCTREE, dither=Image.Dither.NONE).save(
    sys.argv[2], optimize=True)' \
    $picture "$root/doc/$picture"
  echo "doc/$picture: $(stat -c %s "$root/doc/$picture") bytes"
done
