#!/usr/bin/env bash
# Cross-builds weighted_ld.exe for 32-bit and 64-bit Windows and runs the
# same end-to-end cases on each build that this host can run: the 64-bit one
# under wine64, the 32-bit one under wine. On Windows the output is written
# through a text-mode stream, so every output line must end in CR LF; LF and
# CR LF inputs must both be read. A generated data set with every well-formed
# oddity must give, byte for byte, the Linux build's output with CR LF.
#
#   windows/test.sh
#
# Some x86-64 hosts cannot run 32-bit programs (no 32-bit wine, or a kernel
# without 32-bit support). A probe finds out; there the 32-bit Windows cases
# are skipped, and linux32/test.sh tests the 32-bit code instead: a 32-bit
# Linux build's tests under qemu-i386. Either way, one line starting
# "32-bit:" says which ran. WINDOWS_TEST_SKIP_32BIT=1 takes the qemu path on
# any host.
#
# Needs cmake, g++, g++-mingw-w64-i686, g++-mingw-w64-x86-64, wine and wine64,
# wine32 (i386) for the 32-bit cases, and libgtest-dev for the Linux build of
# the data generator.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEDEBUG=-all

"$root/windows/build.sh"
cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" -j2 --target weighted_ld generate_ld_data >/dev/null
# Debian's wine64 package has no wine64 on PATH; the 64-bit loader is run
# directly, as Debian's wine script runs it where there is no 32-bit wine.
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
WINELOADER=$wine64 "$wine64" wineboot --init >/dev/null 2>&1 || true

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
loader=""
exe=""
passed=0
failed=0

crlf() { sed 's/$/\r/'; }

# check NAME EXPECTED_STATUS EXPECTED_STDERR EXPECTED_OUTPUT_FILE [ARGS...]
check() {
  local name=$1 status=$2 errors=$3 expected=$4
  shift 4
  local got=0
  (cd "$work" && "$loader" "$exe" "$@" >"$work/.stdout" 2>"$work/.stderr") || got=$?
  local problem=""
  [ "$got" = "$status" ] || problem+=" status $got, expected $status;"
  [ "$(tr -d '\r' <"$work/.stderr")" = "$errors" ] || problem+=" stderr: $(cat "$work/.stderr");"
  [ ! -s "$work/.stdout" ] || problem+=" printed on stdout;"
  cmp -s "$work/chr9_LD_processed.txt" "$expected" || problem+=" output differs;"
  if [ -z "$problem" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED $name:$problem"
  fi
}

worked_inputs() { # line_end
  printf "rs1 100 A/G$1rs2 200 C/T$1" >"$work/chr9_raw_processed.txt"
  printf "GENE1 ENSG1 protein_coding 150 250$1" >"$work/chr9_gene_processed.txt"
  printf "rs1 rs2 0.25$1rs2 rs1 0.25$1rs1 rs1 0.5$1rs2 rs2 0.0$1rs1 rs2 1.0$1rs2 rs2 0.87162151$1rs2 rs1 0.1151025$1" \
    >"$work/chr9_LD_unweighted.txt"
}
printf '%s\n' "rs1 rs2 0.250000" "rs2 rs1 0.650000" "rs2 rs1 0.650000" "rs1 rs2 0.250000" \
  "rs1 rs1 0.900000" "rs1 rs1 0.900000" "rs2 rs2 0.000000" "rs2 rs2 0.000000" \
  "rs1 rs2 1.000000" "rs2 rs1 1.400000" "rs2 rs2 0.871621" "rs2 rs2 0.871621" \
  "rs2 rs1 0.515102" "rs1 rs2 0.115102" | crlf >"$work/worked_expected"
: >"$work/empty"
echo "an earlier result" >"$work/earlier"

# run_cases LOADER EXE: every case on one build; prints its counts.
run_cases() {
  loader=$1 exe=$2 passed=0 failed=0
  worked_inputs '\n'
  check "worked example, LF input" 0 "" "$work/worked_expected"
  check "arguments are ignored" 0 "" "$work/worked_expected" --verbose x y
  worked_inputs '\r\n'
  check "worked example, CR LF input" 0 "" "$work/worked_expected"

  : >"$work/chr9_LD_unweighted.txt"
  check "empty LD file" 0 "" "$work/empty"

  worked_inputs '\n'
  printf 'rs1 rs2 0.25\r\nrs1 rs3 0.5\r\n' >"$work/chr9_LD_unweighted.txt"
  check "SNP missing from the list" 1 "weighted_ld: chr9_LD_unweighted.txt:2: SNP 'rs3' is not in the SNP list" "$work/empty"
  printf 'rs1 rs2 nan\n' >"$work/chr9_LD_unweighted.txt"
  check "LD value not a number" 1 "weighted_ld: chr9_LD_unweighted.txt:1: LD value is not a decimal number: 'nan'" "$work/empty"

  worked_inputs '\n'
  cp "$work/earlier" "$work/chr9_LD_processed.txt"
  rm "$work/chr9_gene_processed.txt"
  check "missing input leaves the output alone" 2 \
    "weighted_ld: chr9_gene_processed.txt: cannot open: No such file or directory; weighted_ld reads its three \
inputs from the working directory: run it in a folder written by weighted_ld_prepare, or in one part-* folder of \
its --split" "$work/earlier"

  # Generated input of every well-formed shape, against the Linux build.
  rm -f "$work"/chr9_*
  for seed in 21 22; do
    (cd "$work" && "$root/build/src/weighted_ld/tests/generate_ld_data" --tricky --seed $seed --snps 1500 --genes 500 --pairs 50000 &&
      "$root/build/weighted_ld" && crlf <chr9_LD_processed.txt >linux_expected)
    check "generated tricky data, seed $seed" 0 "" "$work/linux_expected"
  done

  # weighted_ld_prepare.exe on PLINK-style inputs, one gzip-compressed, then
  # weighted_ld.exe on what it wrote.
  rm -f "$work"/chr9_*
  printf ' CHR_A BP_A SNP_A CHR_B BP_B SNP_B R2 \n 9 100 rs1 9 200 rs2 0.25 \n 9 100 rs1 1 300 rs9 0.5 \n' |
    gzip >"$work/a.ld.gz"
  printf '9\trs1\t0\t100\tA\tG\n9\trs2\t0\t200\tC\tT\n' >"$work/a.bim"
  printf 'chr9\t149\t250\tG1\n' >"$work/genes.bed"
  printf '%s\n' "rs1 rs2 0.250000" "rs2 rs1 0.650000" | crlf >"$work/prepared_expected"
  local prepared_status=0
  (cd "$work" && "$loader" "$(dirname "$exe")/weighted_ld_prepare.exe" --bim a.bim --ld a.ld.gz --genes genes.bed \
    --chromosome 9 >/dev/null 2>.prepare_stderr) || prepared_status=$?
  if [ "$prepared_status" = 0 ] && [ "$(tr -d '\r' <"$work/.prepare_stderr")" = "weighted_ld_prepare: pairs kept: 1; \
pairs skipped: 1 on other chromosomes, 0 with value nan or inf, 0 outside the region, 0 below the minimum value; \
value column: R2, 0 negative; SNPs: 2, 1 in genes; genes: 1; annotation records skipped: 0 on other chromosomes, 0 not genes" ]; then
    check "weighted_ld_prepare.exe, then weighted_ld.exe" 0 "" "$work/prepared_expected"
  else
    failed=$((failed + 1))
    echo "FAILED weighted_ld_prepare.exe: status $prepared_status: $(cat "$work/.prepare_stderr")"
  fi
  # A second set replaces the first, each file in one rename over the
  # earlier one (with the commit's lock file), and weighted_ld's output of
  # the first goes with it; nothing of the run is left.
  prepared_status=0
  (cd "$work" && "$loader" "$(dirname "$exe")/weighted_ld_prepare.exe" --bim a.bim --ld a.ld.gz --genes genes.bed \
    --chromosome 9 --min-value 0.2 >/dev/null 2>.prepare_stderr) || prepared_status=$?
  if [ "$prepared_status" = 0 ] && [ ! -e "$work/chr9_LD_processed.txt" ] &&
    [ "$(cat "$work/chr9_LD_unweighted.txt")" = "rs1 rs2 0.25" ] &&
    [ -z "$(find "$work" -name '.weighted_ld_prepare.*')" ] &&
    tr -d '\r' <"$work/.prepare_stderr" | grep -qF "; removed the earlier .\\chr9_LD_processed.txt, which was not made from the new files"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED weighted_ld_prepare.exe replacing a set: status $prepared_status: $(cat "$work/.prepare_stderr"); $(ls -A "$work")"
  fi
  # These builds have no libzstd: a zstd-compressed input is refused, with
  # the advice to decompress it first.
  printf ' CHR_A BP_A SNP_A CHR_B BP_B SNP_B R2 \n' | zstd -q >"$work/a.ld.zst"
  prepared_status=0
  (cd "$work" && "$loader" "$(dirname "$exe")/weighted_ld_prepare.exe" --bim a.bim --ld a.ld.zst --genes genes.bed \
    --chromosome 9 >/dev/null 2>.prepare_stderr) || prepared_status=$?
  if [ "$prepared_status" = 1 ] && [ "$(tr -d '\r' <"$work/.prepare_stderr")" = "weighted_ld_prepare: a.ld.zst: \
zstd-compressed, which this build does not read; decompress it first (for example with zstd -d) and give the \
decompressed file" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED weighted_ld_prepare.exe on a.ld.zst: status $prepared_status: $(cat "$work/.prepare_stderr")"
  fi
  # A long ID through weighted_ld_prepare.exe (an alias in the set),
  # weighted_ld.exe and weighted_ld_join.exe: the network with the ID, as
  # gzip; a .zst network is refused.
  rm -f "$work"/chr9_* "$work"/network.*
  printf '9\trs1\t0\t100\tA\tG\n9\tchr9:200:ACGTACGTACGT:A\t0\t200\tA\tACGTACGTACGT\n' >"$work/long.bim"
  printf ' CHR_A BP_A SNP_A CHR_B BP_B SNP_B R2 \n 9 100 rs1 9 200 chr9:200:ACGTACGTACGT:A 0.25 \n' >"$work/long.ld"
  local programs joined_status=0
  programs=$(dirname "$exe")
  (cd "$work" && "$loader" "$programs/weighted_ld_prepare.exe" --bim long.bim --ld long.ld --genes genes.bed \
    --chromosome 9 2>/dev/null && "$loader" "$exe" &&
    "$loader" "$programs/weighted_ld_join.exe" . -o network.txt.gz 2>.join_stderr) || joined_status=$?
  if [ "$joined_status" = 0 ] && [ "$(gzip -dc "$work/network.txt.gz")" = "$(printf '%s\n' \
    "rs1 chr9:200:ACGTACGTACGT:A 0.250000" "chr9:200:ACGTACGTACGT:A rs1 0.650000")" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED weighted_ld_join.exe: status $joined_status: $(cat "$work/.join_stderr")"
  fi
  joined_status=0
  (cd "$work" && "$loader" "$programs/weighted_ld_join.exe" . -o network.txt.zst 2>.join_stderr) || joined_status=$?
  if [ "$joined_status" = 1 ] && [ "$(tr -d '\r' <"$work/.join_stderr")" = "weighted_ld_join: network.txt.zst: this \
build writes no zstd (it was built without libzstd): write the network as .gz, or as plain text and compress it with \
zstd" ] && [ ! -e "$work/network.txt.zst" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED weighted_ld_join.exe to .zst: status $joined_status: $(cat "$work/.join_stderr")"
  fi
  echo "windows $(basename "$(dirname "$exe")") ($(basename "$loader")): $passed passed, $failed failed"
  [ "$failed" = 0 ]
}

# Prints why this host cannot run 32-bit Windows programs, or nothing if it
# can: a tiny 32-bit program must run under wine and return its status.
echo 'int main() { return 42; }' | i686-w64-mingw32-g++ -static -x c++ - -o "$work/probe.exe"
why_no_32bit() {
  if [ -n "${WINDOWS_TEST_SKIP_32BIT:-}" ]; then
    echo "WINDOWS_TEST_SKIP_32BIT is set"
    return
  fi
  command -v wine >/dev/null || { echo "wine is not installed"; return; }
  local status=0
  (cd "$work" && timeout 120 wine probe.exe >/dev/null 2>"$work/probe.stderr") || status=$?
  [ "$status" != 42 ] || return 0
  local said
  said=$(tr -d '\r' <"$work/probe.stderr" | grep -v '^[[:space:]]*$' | tail -n 1 || true)
  echo "this host cannot run 32-bit programs (${said:-wine exit status $status})"
}

result=0
WINELOADER=$wine64 run_cases "$wine64" "$root/build-windows/x86-64/weighted_ld.exe" || result=1
reason=$(why_no_32bit)
if [ -z "$reason" ]; then
  if run_cases wine "$root/build-windows/i686/weighted_ld.exe"; then
    echo "32-bit: Windows cases ran under wine"
  else
    echo "32-bit: Windows cases under wine failed"
    result=1
  fi
else
  "$root/linux32/test.sh" "Windows cases skipped: $reason" || result=1
fi
exit $result
