#!/usr/bin/env bash
# Writes the compressed seeds of the prepare_input target into
# fuzz/corpus/prepare_input/: real gzip and zstd streams, a few KB each, of
# tables that decompress to more than a read block, for the fixed .bim and
# annotation of fuzz/prepare_support.h. zstd compresses files, not a pipe, so
# that each frame holds its content size and asks for a window no larger
# (one of 8 MiB would be allocated at every run of the target). Every seed is
# made the same way each time (gzip -n, no time stamp), so that the committed
# files are what this script writes.
#
#   fuzz/seed_prepare_input.sh [FOLDER]
#
# FOLDER (default fuzz/corpus/prepare_input) receives the seeds. Needs gzip
# and zstd.
set -euo pipefail
corpus=${1:-$(cd "$(dirname "$0")" && pwd)/corpus/prepare_input}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# PLINK 1.9's table of the fixed .bim's SNPs, with one pair on chromosome 1
# halfway: LINES pairs whose fields repeat every 156 lines, so that the
# stream is small and the text long.
ld_table() { # LINES
  awk -v lines="$1" 'BEGIN {
    split("a b rs1 rs2", snp, " ")
    print " CHR_A         BP_A           SNP_A  CHR_B         BP_B           SNP_B           R2"
    for (i = 1; i <= lines; i++) {
      chr = i == int(lines / 2) ? 1 : 9
      printf "%5d %12d %15s %6d %12d %15s %12.6g\n", chr, 100 + i % 4 * 100, snp[1 + i % 4], chr, 200 + i % 3 * 100,
             snp[1 + (i * 7 + 1) % 4], (i % 13) / 13
    }
  }'
}

# A GENCODE-like GTF: genes, transcripts and exons on chromosome 9 and others.
gtf() { # GENES
  awk -v genes="$1" 'BEGIN {
    for (i = 1; i <= genes; i++) {
      chr = i % 5 == 0 ? "chr1" : "chr9"; start = 100 + i * 37 % 600; end = start + i * 13 % 300
      attributes = sprintf("gene_id \"ENSG%011d.%d\"; gene_type \"%s\"; gene_name \"G%d\"; level 2;", i, i % 9 + 1,
                           i % 3 == 0 ? "lncRNA" : "protein_coding", i)
      printf "%s\tHAVANA\tgene\t%d\t%d\t.\t%s\t.\t%s\n", chr, start, end, i % 2 ? "+" : "-", attributes
      printf "%s\tHAVANA\ttranscript\t%d\t%d\t.\t+\t.\t%s transcript_id \"ENST%011d.1\";\n", chr, start, end, attributes, i
      printf "%s\tHAVANA\texon\t%d\t%d\t.\t+\t.\t%s exon_number 1;\n", chr, start, start + 10, attributes
    }
  }'
}

# A BED6 file of genes.
bed() { # GENES
  awk -v genes="$1" 'BEGIN {
    for (i = 1; i <= genes; i++) printf "chr%s\t%d\t%d\tG%d\t0\t%s\n", i % 7 == 0 ? "X" : "9", 99 + i % 8 * 50, 200 + i % 9 * 60, i % 20, i % 2 ? "+" : "-"
  }'
}

# One table of more text than a block of the LD table reader (256 KiB).
ld_table 3600 >"$work/table"
gzip -9n <"$work/table" >"$corpus/ld_table_gz"
zstd -q -19 --check -c "$work/table" >"$corpus/ld_table_zst"

# Members and frames that end inside a line, the second zstd frame after a
# skippable frame, the last one without a checksum.
ld_table 1200 >"$work/table"
head -c 30000 "$work/table" >"$work/first"
head -c 60000 "$work/table" | tail -c +30001 >"$work/second"
tail -c +60001 "$work/table" >"$work/third"
for part in first second third; do gzip -9n <"$work/$part"; done >"$corpus/ld_table_gzip_members"
{
  zstd -q -12 --check -c "$work/first"
  printf '\x5a\x2a\x4d\x18\x04\x00\x00\x00skip'
  zstd -q -12 --check -c "$work/second"
  zstd -q -12 --no-check -c "$work/third"
} >"$corpus/ld_table_zstd_frames"

# A member whose CRC-32 is wrong, and a frame written with a window larger
# than the program decompresses with (zstd --long=29).
gzip -9n <"$work/first" >"$work/member"
size=$(stat -c %s "$work/member")
{ head -c $((size - 8)) "$work/member"; printf '\0\0\0\0'; tail -c 4 "$work/member"; } >"$corpus/ld_table_gz_bad_crc"
head -c 2000 "$work/first" | zstd -q --long=29 >"$corpus/zstd_long_window"

# A bad line after the first 80 KB.
{ ld_table 1000; echo "9 1 a 9 2 nowhere 0.5"; ld_table 200 | tail -n +2; } | gzip -9n >"$corpus/ld_table_late_fault_gz"

gtf 40 | gzip -9n >"$corpus/gencode_gtf_gz"
bed 400 >"$work/bed"
zstd -q -19 -c "$work/bed" >"$corpus/bed_zst"

[ $# -gt 0 ] || ls -l "$corpus"
