#!/usr/bin/env bash
# One region's results, in one job. Its pairs, cut from the chromosome's LD
# table with weighted_ld_prepare --region, are converted as a chromosome's
# are (convert_chromosome.sh: in parts of at most 2000 SNPs, so that a region
# of any size converts, and joined); then the network of all its parts is
# written as GraphML (with its chromosome and CUTOFF, PLINK's least r²) and
# drawn, once for each PICTURE given, by its ending: NAME.heatmap.png the LD
# heatmap, NAME.html the interactive page, any other (.png, .svg) the arcs.
#
#   region.sh BIM TABLE GENES CHROMOSOME REGION THREADS WORK NETWORK NODES GRAPHML CUTOFF [PICTURE...]
#
# A region may be a locus outside every gene, hence --allow-intergenic: the
# conversion of a whole chromosome is where an annotation of another genome
# build is refused.
set -euo pipefail
bim=$1 table=$2 genes=$3 chromosome=$4 region=$5 threads=$6 work=$7 network=$8 nodes=$9 graphml=${10} cutoff=${11}
bash "$(dirname "$0")/convert_chromosome.sh" "$bim" "$table" "$genes" "$chromosome" "$threads" none "$work" \
  "$network" "$nodes" --region "$region" --allow-intergenic
weighted_ld_export "$work/parts" -o "$graphml" --chromosome-name "$chromosome" --ld-cutoff "$cutoff"
for picture in "${@:12}"; do
  case $picture in
    *.heatmap.png) style=(--style heatmap) ;;
    *.html) style=() ;;
    *) style=(--label-top 5) ;;
  esac
  weighted_ld_plot "$work/parts" -o "$picture" --chromosome-name "$chromosome" "${style[@]}"
done
rm -rf "$work/parts"
