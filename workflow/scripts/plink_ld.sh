#!/usr/bin/env bash
# PLINK's r² table of one chromosome, compressed with zstd on the way: PLINK
# writes its plain table into a named pipe that zstd reads, so the plain
# table never lands on disk.
#
#   plink_ld.sh PLINK BFILE CHROMOSOME WINDOW_KB WINDOW WINDOW_R2 THREADS MEMORY_MB TABLE PLINK_LOG
#
# TABLE (the .ld.zst) and PLINK_LOG (PLINK's own log: its version, options
# and counts) are put in place only when PLINK and zstd have both succeeded.
# A failure of either fails the script, and neither waits for the other.
set -euo pipefail
plink=$1 bfile=$2 chromosome=$3 window_kb=$4 window=$5 window_r2=$6 threads=$7 memory=$8 table=$9 plink_log=${10}
work=$(mktemp -d "$(dirname "$table")/.plink_ld.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkfifo "$work/plink.ld"
# The shell opens the pipe before zstd starts, and that waits for PLINK to
# open it: a zstd that cannot write its output then fails PLINK's next write.
zstd -q -3 -o "$work/plink.ld.zst" <"$work/plink.ld" &
reader=$!
status=0
"$plink" --bfile "$bfile" --chr "$chromosome" --r2 --ld-window-kb "$window_kb" --ld-window "$window" \
  --ld-window-r2 "$window_r2" --threads "$threads" --memory "$memory" --out "$work/plink" || status=$?
# A PLINK that stopped before it opened the pipe leaves zstd waiting for a
# writer, or about to wait. Opening the pipe for reading and writing never
# blocks, and closing it again gives a waiting zstd the end of its input; it
# is done until zstd has ended.
while kill -0 $reader 2>/dev/null; do
  : <>"$work/plink.ld"
  sleep 0.05
done
if ! wait $reader; then
  echo "plink_ld.sh: zstd failed to compress PLINK's table" >&2
  [ $status != 0 ] || status=1
fi
if [ $status != 0 ]; then
  echo "plink_ld.sh: $plink failed with exit status $status" >&2
  exit $status
fi
mv "$work/plink.log" "$plink_log"
mv "$work/plink.ld.zst" "$table"
