#!/usr/bin/env bash
# One chromosome's conversion, or one region's, in one job:
# weighted_ld_prepare --split writes parts of at most 2000 SNPs and the node
# table; weighted_ld converts every part, THREADS at a time, stopping at the
# first failure; weighted_ld_join joins the parts' outputs in part order into
# the network, with the study names.
#
#   convert_chromosome.sh BIM TABLE GENES CHROMOSOME THREADS COMPRESS WORK NETWORK NODES [OPTION...]
#
# The OPTIONs go to weighted_ld_prepare (--region R, say). COMPRESS is none,
# gz or zst: the network as the join writes it. The parts, with their
# outputs, are left in WORK/parts for the caller, which removes them when it
# is done: each run makes them anew.
set -euo pipefail
bim=$1 table=$2 genes=$3 chromosome=$4 threads=$5 compress=$6 work=$7 network=$8 nodes=$9
parts=$work/parts
rm -rf -- "$parts" "$work"/network.partial* "$work/nodes.partial"
# A failure leaves no partial network or node table.
trap 'rm -f -- "$work"/network.partial* "$work/nodes.partial"' EXIT
weighted_ld_prepare --bim "$bim" --ld "$table" --genes "$genes" --chromosome "$chromosome" \
  --split --node-table "$work/nodes.partial" --output-dir "$parts" "${@:10}"

case $compress in
  none) suffix= ;;
  gz) suffix=.gz ;;
  zst) suffix=.zst ;;
  *) echo "convert_chromosome.sh: COMPRESS must be none, gz or zst, not '$compress'" >&2; exit 2 ;;
esac
# weighted_ld reads and writes fixed names in its working directory. Its
# error, if any, stays in the part's weighted_ld.log and comes out here
# after the part's name.
convert_part() { # part folder
  cd "$1"
  if ! weighted_ld 2>weighted_ld.log; then
    echo "$(basename "$1"): $(cat weighted_ld.log)" >&2
    return 1
  fi
}
# THREADS parts at a time: before the next part starts, the oldest running
# one is waited for; after a failure no part starts.
running=() failed=0
for part in "$parts"/part-*/; do
  if [ ${#running[@]} -ge "$threads" ]; then
    wait "${running[0]}" || failed=1
    running=("${running[@]:1}")
  fi
  [ $failed = 0 ] || break
  convert_part "$part" &
  running+=($!)
done
for pid in "${running[@]}"; do
  wait "$pid" || failed=1
done
[ $failed = 0 ] || exit 1

weighted_ld_join "$parts" -o "$work/network.partial$suffix"
mv -- "$work/nodes.partial" "$nodes"
mv -- "$work/network.partial$suffix" "$network"
