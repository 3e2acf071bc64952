#!/usr/bin/env bash
# PLINK's r² table of one chromosome, or of one shard of it, compressed with
# zstd on the way: PLINK writes its plain table into a named pipe that zstd
# reads, so the plain table never lands on disk.
#
#   plink_ld.sh PLINK BED BIM FAM CHROMOSOME WINDOW_KB WINDOW WINDOW_R2 MIN_MAF THREADS JOB_MB RESERVE_MB
#               SHARD SHARDS TABLE PLINK_LOG [QUIET_SECONDS]
#
# PLINK reads the genotypes of BED and FAM with the variant list BIM (a
# renamed copy of the study's, say). MIN_MAF above 0 is PLINK's --maf. With
# SHARDS above 1, PLINK computes the SHARD-th of SHARDS pieces of the table
# (--parallel SHARD SHARDS): the first piece has the table's header, the
# others none, and the pieces concatenated in order are the whole table, as
# their zstd files concatenated are one zstd stream of it.
#
# PLINK's workspace (--memory) is the job's memory JOB_MB less RESERVE_MB,
# what the job's other processes take. TABLE (the .ld.zst) and PLINK_LOG
# (PLINK's own log: its version, options and counts) are put in place only
# when PLINK and zstd have both succeeded. A failure of either fails the
# script, whenever it comes, and neither waits for the other.
#
# When PLINK's workspace cannot hold the whole table, PLINK writes it in
# several passes, opening its output again (to append) for each. zstd must
# not see the end of its input when a pass closes the pipe, and PLINK's next
# open must find a reader: so this script holds the pipe open itself, on a
# descriptor that zstd and PLINK do not inherit, until PLINK has ended.
#
# PLINK's progress (its percentage, pass by pass) goes to this script's
# output, the job's log. When neither the table, nor PLINK's log, nor that
# output has grown for QUIET_SECONDS (600 unless given), a line says so, and
# again after each further QUIET_SECONDS; PLINK is left running.
set -euo pipefail
plink=$1 bed=$2 bim=$3 fam=$4 chromosome=$5 window_kb=$6 window=$7 window_r2=$8 min_maf=$9 threads=${10}
job_mb=${11} reserve_mb=${12} shard=${13} shards=${14} table=${15} plink_log=${16} quiet_seconds=${17:-600}
workspace=$((job_mb - reserve_mb))
work=$(mktemp -d -- "$(dirname -- "$table")/.plink_ld.XXXXXX")
running=()
# A signal, or a failure of this script, ends PLINK and zstd too.
stop() {
  for pid in "${running[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf -- "$work"
}
trap stop EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
# PLINK names a piece's table OUT.ld.SHARD.
pieces=() ld=$work/plink.ld
if [ "$shards" -gt 1 ]; then
  pieces=(--parallel "$shard" "$shards") ld=$work/plink.ld.$shard
fi
maf=()
[ "$(awk -v maf="$min_maf" 'BEGIN {print (maf > 0)}')" = 0 ] || maf=(--maf "$min_maf")
mkfifo "$ld" "$work/clock"
# Opened for reading and writing, a named pipe never blocks the opener (on
# Linux). Descriptor 3 keeps a writer on PLINK's pipe, so that zstd reads on
# between PLINK's passes, and a reader, so that PLINK's opens never block.
# Nothing is ever written into the clock: reading it with a timeout is a
# wait that starts no process.
exec 3<>"$ld" 4<>"$work/clock"
zstd -q -3 -o "$work/plink.ld.zst" <"$ld" 3>&- 4>&- &
reader=$!
running+=("$reader")
"$plink" --bed "$bed" --bim "$bim" --fam "$fam" --chr "$chromosome" "${maf[@]}" --r2 --ld-window-kb "$window_kb" \
  --ld-window "$window" --ld-window-r2 "$window_r2" "${pieces[@]}" --threads "$threads" --memory "$workspace" \
  --out "$work/plink" 3>&- 4>&- &
writer=$!
running+=("$writer")

# What PLINK has written so far: the table (compressed), its log, and its
# progress on this script's output (a file in a Snakemake job).
output_sizes() {
  stat -L -c %s -- "$work/plink.ld.zst" "$work/plink.log" /dev/stdout 2>/dev/null | tr '\n' ' ' || true
}
# The sizes are looked at every 10 s, or every QUIET_SECONDS when that is less.
step=$((quiet_seconds < 10 ? quiet_seconds : 10))
sizes=$(output_sizes) since=$SECONDS reported=0 zstd_ended=0 checked=$SECONDS
while kill -0 "$writer" 2>/dev/null; do
  # zstd cannot reach the end of its input while descriptor 3 is open: it
  # ended by a failure, and PLINK, whose table has no reader now, is stopped.
  if ! kill -0 "$reader" 2>/dev/null; then
    zstd_ended=1
    kill "$writer" 2>/dev/null || true
    break
  fi
  read -r -t 0.2 -u 4 || true
  [ $((SECONDS - checked)) -ge $step ] || continue
  checked=$SECONDS
  now=$(output_sizes)
  if [ "$now" != "$sizes" ]; then
    sizes=$now since=$SECONDS reported=0
  elif [ $((SECONDS - since)) -ge $(((reported + 1) * quiet_seconds)) ]; then
    reported=$((reported + 1))
    echo "plink_ld.sh: PLINK (process $writer) has written nothing for $((SECONDS - since)) s: neither the LD table," \
      "nor its log, nor its progress above has grown; it is still running"
    sizes=$(output_sizes)
  fi
done
status=0
wait "$writer" || status=$?
# The end of PLINK's table, for zstd.
exec 3>&-
zstd_status=0
wait "$reader" || zstd_status=$?
running=()
if [ $zstd_ended = 1 ] || [ $zstd_status != 0 ]; then
  echo "plink_ld.sh: zstd failed to compress PLINK's table (exit status $zstd_status)$([ $zstd_ended = 0 ] ||
    echo "; PLINK was stopped")" >&2
  exit 1
fi
if [ $status != 0 ]; then
  echo "plink_ld.sh: $plink failed with exit status $status" >&2
  exit $status
fi
mv -- "$work/plink.log" "$plink_log"
mv -- "$work/plink.ld.zst" "$table"
