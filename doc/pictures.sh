#!/usr/bin/env bash
# Draws the README's pictures with weighted_ld_plot:
#   doc/locus.png                a locus of simulated genotypes with LD blocks
#                                (doc/simulate_locus.py), through PLINK 1.9's
#                                r², weighted_ld_prepare and weighted_ld
#                                (doc/locus_set.sh);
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

/usr/bin/python3 "$root/bench/picture_data.py" nodes nodes.tsv
"$build/weighted_ld_plot" --chromosome nodes.tsv -o chromosome_overview.png --chromosome-name 9 --ld-cutoff 0.2 \
  --dpi 110

for picture in locus.png chromosome_overview.png; do
  /usr/bin/python3 -c 'import sys
from PIL import Image
Image.open(sys.argv[1]).convert("RGB").quantize(256, dither=Image.Dither.NONE).save(sys.argv[2], optimize=True)' \
    $picture "$root/doc/$picture"
  echo "doc/$picture: $(stat -c %s "$root/doc/$picture") bytes"
done
