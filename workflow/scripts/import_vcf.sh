#!/usr/bin/env bash
# One chromosome of a VCF or BCF file, imported by plink2 into a PLINK 1
# fileset, and its variant list with each ID replaced by its study name
# (weighted_ld_prepare --renamed-bim), which PLINK 1.9 and the conversion
# read.
#
#   import_vcf.sh PLINK2 VCF CHROMOSOME DOSAGE INFO_FILTER MIN_MAF THREADS JOB_MB RESERVE_MB BED FAM BIM PLINK2_LOG
#
# A name ending in .bcf or .bcf.gz is read as a BCF. DOSAGE, unless it is -,
# is the FORMAT field whose dosages plink2 reads (dosage=DOSAGE); INFO_FILTER,
# unless it is -, KEY OP NUMBER for --extract-if-info; MIN_MAF above 0 is
# --maf. Multi-allelic records are dropped (--max-alleles 2): a .bed holds
# biallelic variants only. plink2's workspace is JOB_MB less RESERVE_MB.
# BED, FAM, BIM (the renamed list) and PLINK2_LOG (plink2's own log, with
# its counts of the variants read and filtered) are put in place only once
# all are made.
set -euo pipefail
plink2=$1 vcf=$2 chromosome=$3 dosage=$4 info_filter=$5 min_maf=$6 threads=$7 job_mb=$8 reserve_mb=$9
bed=${10} fam=${11} bim=${12} plink2_log=${13}
work=$(mktemp -d -- "$(dirname -- "$bed")/.import_vcf.XXXXXX")
trap 'rm -rf -- "$work"' EXIT
case $vcf in
  *.bcf | *.bcf.gz) input=(--bcf "$vcf") ;;
  *) input=(--vcf "$vcf") ;;
esac
[ "$dosage" = - ] || input+=("dosage=$dosage")
filters=()
[ "$info_filter" = - ] || filters+=(--extract-if-info "$info_filter")
[ "$(awk -v maf="$min_maf" 'BEGIN {print (maf > 0)}')" = 0 ] || filters+=(--maf "$min_maf")
status=0
"$plink2" "${input[@]}" --chr "$chromosome" --allow-extra-chr --max-alleles 2 "${filters[@]}" --make-bed \
  --threads "$threads" --memory $((job_mb - reserve_mb)) --out "$work/study" || status=$?
if [ $status != 0 ]; then
  echo "import_vcf.sh: $plink2 failed with exit status $status: $(grep -m1 '^Error' "$work/study.log" 2>/dev/null ||
    echo 'see above')" >&2
  exit $status
fi
weighted_ld_prepare --bim "$work/study.bim" --renamed-bim "$work/study.renamed.bim"
mv -- "$work/study.log" "$plink2_log"
mv -- "$work/study.fam" "$fam"
mv -- "$work/study.renamed.bim" "$bim"
mv -- "$work/study.bed" "$bed"
