#!/usr/bin/env bash
# The workflow's PLINK step (workflow/scripts/plink_ld.sh) on its own:
#
# - With the real PLINK 1.9 and a workspace too small for the whole table
#   (4000 SNPs within 1000 kb, --memory 64, PLINK's least), PLINK writes its
#   table in several passes, each opening the pipe again; the compressed
#   table must equal PLINK's own plain --r2 with the same settings. So must
#   the 3 shards' tables (--parallel), concatenated.
# - A PLINK that writes nothing for longer than QUIET_SECONDS gets a line in
#   the log, and the run still succeeds when it goes on.
# - PLINK failing before or after it opened the pipe, and zstd failing at
#   once or in the middle of the table, fail the script without a hang and
#   leave no table.
#
#   workflow/tests/plink_ld_test.sh SOURCE_DIR
#
# Exits 77 (skipped) when plink1.9 or zstd is missing.
set -euo pipefail
script=$(realpath "$1")/workflow/scripts/plink_ld.sh
source "$(dirname "$0")/needs.sh"
needs plink1.9 zstd
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

# 4000 SNPs of 100 people at positions 1 to 4000: all of them in one window.
echo "4000 snp 0.05 0.5 1.0 1.0" >simulation.txt
plink1.9 --simulate simulation.txt --simulate-ncases 50 --simulate-ncontrols 50 --seed 3 --make-bed --out study \
  >/dev/null
settings=(1000 99999 0.1)
mkdir out
# JOB_MB 320 less RESERVE_MB 256: PLINK's --memory 64.
run_step() { # plink log [QUIET_SECONDS]
  rm -f out/plink.ld.zst out/plink.log
  timeout 60 bash "$script" "$1" study.bed study.bim study.fam 1 "${settings[@]}" 0 1 320 256 1 1 out/plink.ld.zst \
    out/plink.log ${3:+"$3"} >"$2" 2>&1
}

status=0
run_step plink1.9 passes.log || status=$?
[ $status = 0 ] || fail "PLINK in passes: exit status $status$([ $status != 124 ] || echo ", a hang"): $(tail -2 passes.log)"
passes=$(grep -o "writing]" passes.log | wc -l)
[ "$passes" -ge 3 ] || fail "PLINK wrote its table in $passes passes, not several"
grep -qx "  --memory 64" out/plink.log || fail "PLINK's log has no --memory 64"
plink1.9 --bfile study --chr 1 --r2 --ld-window-kb 1000 --ld-window 99999 --ld-window-r2 0.1 --threads 1 --memory 64 \
  --out plain >/dev/null
pairs=$(($(wc -l <plain.ld) - 1))
[ "$pairs" -ge 5000 ] || fail "PLINK's table has only $pairs pairs"
zstd -dc out/plink.ld.zst 2>/dev/null | cmp -s - plain.ld || fail "the table differs from PLINK's plain --r2"
[ -z "$(find out -name ".plink_ld.*")" ] || fail "the step left its work folder"

# The same table in 3 shards (--parallel K 3), each in passes too: the first
# piece alone has the header, and the pieces' zstd files concatenated
# decompress to PLINK's plain table.
for shard in 1 2 3; do
  status=0
  timeout 60 bash "$script" plink1.9 study.bed study.bim study.fam 1 "${settings[@]}" 0 1 320 256 $shard 3 \
    out/shard.$shard.zst out/shard.$shard.log >shard.log 2>&1 || status=$?
  [ $status = 0 ] || fail "shard $shard of 3: exit status $status: $(tail -2 shard.log)"
  grep -qx "  --parallel $shard 3" out/shard.$shard.log || fail "shard $shard: PLINK's log has no --parallel $shard 3"
done
headers=$(cat out/shard.[123].zst | zstd -dc | grep -c CHR_A || true)
[ "$headers" = 1 ] || fail "the shards hold $headers headers, not 1"
cat out/shard.[123].zst | zstd -dc | cmp -s - plain.ld || fail "the 3 shards concatenated differ from PLINK's plain --r2"
for shard in 2 3; do
  [ "$(zstd -dc out/shard.$shard.zst | wc -l)" -gt 1000 ] || fail "shard $shard holds few pairs"
done

# A PLINK that writes its table in two passes, 3 s apart: with QUIET_SECONDS
# 1, the log says that it has written nothing for a while.
cat >slow_plink <<'EOF'
#!/bin/sh
while [ "$1" != --out ]; do shift; done
printf 'header\n' >"$2.ld"
sleep 3
printf 'pair\n' >>"$2.ld"
echo "PLINK v1.90 slow" >"$2.log"
EOF
chmod +x slow_plink
status=0
run_step ./slow_plink slow.log 1 || status=$?
[ $status = 0 ] || fail "a slow PLINK: exit status $status: $(tail -2 slow.log)"
grep -q "^plink_ld.sh: PLINK (process [0-9]*) has written nothing for [0-9]* s: .*; it is still running$" slow.log ||
  fail "a slow PLINK: no line about it in the log: $(cat slow.log)"
[ "$(zstd -dc out/plink.ld.zst)" = "$(printf 'header\npair')" ] || fail "a slow PLINK: the table is not both passes"

# Failures. Each case: a name, what the log must say, the PATH, the PLINK.
plink=$(command -v plink1.9)
mkdir zstd_now zstd_later
printf '#!/bin/sh\necho "Error: failed before writing" >&2\nexit 3\n' >plink_early
# PLINK's own run, then a failure after its table is written.
printf '#!/bin/sh\n"%s" "$@" && exit 4\n' "$plink" >plink_late
printf '#!/bin/sh\necho "zstd: cannot write on purpose" >&2\nexit 1\n' >zstd_now/zstd
# A zstd that reads the first 100 kB of the table, then fails.
printf '#!/bin/sh\nhead -c 100000 >/dev/null\nexit 1\n' >zstd_later/zstd
chmod +x plink_early plink_late zstd_now/zstd zstd_later/zstd
failing_case() { # name expected_in_log PATH plink
  local status=0
  PATH=$3 run_step "$4" failing.log || status=$?
  [ $status != 124 ] || fail "$1: the step hangs"
  [ $status != 0 ] || fail "$1: the step succeeded"
  grep -q "$2" failing.log || fail "$1: no '$2' in $(cat failing.log)"
  [ ! -e out/plink.ld.zst ] || fail "$1: a table was left"
  [ -z "$(find out -name ".plink_ld.*")" ] || fail "$1: the step left its work folder"
}
failing_case "PLINK fails before opening the pipe" "failed with exit status 3" "$PATH" ./plink_early
failing_case "PLINK fails after writing" "failed with exit status 4" "$PATH" ./plink_late
failing_case "zstd fails at once" "zstd failed" "$work/zstd_now:$PATH" "$plink"
failing_case "zstd fails in the middle of the table" "zstd failed .*PLINK was stopped" "$work/zstd_later:$PATH" "$plink"

[ $failed = 0 ] || exit 1
echo "PLINK in $passes passes: $pairs pairs, equal to its plain --r2, and in 3 shards; a slow PLINK reported; 4" \
  "failures as expected"
