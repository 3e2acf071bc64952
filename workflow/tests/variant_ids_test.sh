#!/usr/bin/env bash
# The workflow on a study with every kind of variant ID (variant_id_study.py:
# chr:pos:ref:alt indels longer than 19 bytes, '.', repeated rsIDs, split
# multi-allelic sites of one ID and position), from simulated genotypes of
# chromosomes 9 and 22, through both routes:
#
# - a PLINK fileset with those IDs (plink2's import of the VCFs, unfiltered):
#   the renamed .bim is weighted_ld_prepare --renamed-bim's, the network and
#   node table equal the steps by hand (PLINK 1.9 on the renamed list, the
#   conversion with the fileset's own .bim), and the .bed is not copied;
#   min_maf=0.01 drops the variants that awk finds rare;
# - per-chromosome VCFs, chrC.dose.vcf.gz, with vcf_dosage=DS,
#   info_filter='R2 >= 0.3' and min_maf=0.01: the variants kept are those
#   that awk counts from the VCFs (R2, then the dosages' allele frequency),
#   and the results equal the steps by hand (plink2's import, PLINK 1.9);
#   ld_shards=3 gives the same bytes as ld_shards=1 (the joined table is the
#   pieces' 3 zstd frames, read as one stream); the imported filesets and
#   the pieces are gone, and a rerun with other threads and memory plans no
#   job, one with another filter the imports; the records list the VCFs with their SHA-256 and the
#   filters; one VCF of both chromosomes (its ##contig lines giving the
#   chromosomes), and one BCF, give the same results.
#
# In both, every pair of chromosome 22 (a region of the whole chromosome)
# has in the GraphML the r² of PLINK's own table from the same variants, and
# every ID longer than 19 bytes comes back verbatim in the network, the node
# table and the GraphML. Each check before work on the new settings is one
# line, exit status 1, and nothing is started.
#
#   workflow/tests/variant_ids_test.sh SOURCE_DIR PREPARE_PROGRAM WEIGHTED_LD_PROGRAM
#
# Exits 77 (skipped) when snakemake, plink1.9, plink2 or zstd is missing.
set -euo pipefail
root=$(realpath "$1")
prepare=$(realpath "$2")
weighted_ld=$(realpath "$3")
source "$(dirname "$0")/needs.sh"
needs snakemake plink1.9 plink2 zstd
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir bin
tools=$(dirname "$prepare")
ln -s "$prepare" "$weighted_ld" "$tools/weighted_ld_join" "$tools/weighted_ld_export" bin/
export PATH=$work/bin:$PATH
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

mkdir imputed
python3 "$root/workflow/tests/variant_id_study.py" imputed 120 9:2300:10000000 22:600:17000000 >study_counts.txt
source "$root/workflow/tests/simulated_genes.sh"
# One VCF of both chromosomes, and the fileset of its genotypes with its IDs.
{
  zcat imputed/chr9.dose.vcf.gz | grep "^##"
  echo "##contig=<ID=chr22>"
  zcat imputed/chr9.dose.vcf.gz | grep -v "^##"
  zcat imputed/chr22.dose.vcf.gz | grep -v "^#"
} | gzip >both.vcf.gz
plink2 --vcf both.vcf.gz --max-alleles 2 --make-bed --out study >/dev/null
long_ids=$(awk 'length($2) > 19' study.bim | wc -l)
dot_ids=$(awk '$2 == "."' study.bim | wc -l)
[ "$long_ids" -gt 100 ] && [ "$dot_ids" -gt 20 ] || fail "the study has $long_ids long IDs, $dot_ids '.' IDs: too few"

window=(ld_window_kb=10 ld_window=99999 ld_window_r2=0)
settings=(genes=genes.gtf.gz "${window[@]}" plink_command="$(command -v plink1.9)" plink_mem_mb=512
  import_mem_mb=1024 convert_threads=2 pictures=false tracks=false "regions=[22:1-100000000]")
run_workflow() {
  snakemake --snakefile "$root/workflow/Snakefile" --cores 2 --config "${settings[@]}" "$@"
}
vcf_route=("vcf=imputed/chr{chrom}.dose.vcf.gz" vcf_dosage=DS "info_filter=R2 >= 0.3" min_maf=0.01)

# The checks before work. Each case: a name, the line expected, then the
# settings over those above.
check_refused() { # name expected_line setting...
  local name=$1 expected=$2
  shift 2
  rm -rf results .snakemake
  local output status=0
  output=$(run_workflow outdir=results "$@" 2>&1) || status=$?
  [ "$status" = 1 ] || fail "$name: exit status $status, not 1"
  [ "$output" = "weighted_ld workflow: $expected" ] || fail "$name: printed '$output', not 'weighted_ld workflow: $expected'"
  [ ! -e results ] || fail "$name: started work: $(find results | head -5)"
  [ ! -e injected ] || fail "$name: a setting ran a command"
}
check_refused "both plink and vcf" "config: 'plink' and 'vcf' are both set; give the study as one of them" \
  plink=study "${vcf_route[@]}"
check_refused "neither plink nor vcf" "config: the study is not set; give --config plink=PREFIX (a PLINK fileset) or vcf=FILE (a VCF or BCF file, or a pattern with {chrom} for one file per chromosome)"
check_refused "a chromosome without a file" \
  "'vcf' 'imputed/chr{chrom}.dose.vcf.gz': no chromosome '21' (no file 'imputed/chr21.dose.vcf.gz'); it has chromosomes '22', '9'" \
  "${vcf_route[@]}" "chromosomes=[9,21]"
check_refused "a pattern that matches no file" "'vcf' 'imputed/chr{chrom}.vcf.bgz': matches no file" \
  "vcf=imputed/chr{chrom}.vcf.bgz"
check_refused "a VCF without the INFO field" \
  "$work/imputed/chr22.dose.vcf.gz: its header has no INFO field 'DR2' (no ##INFO=<ID=DR2,...> line), which 'info_filter' reads; it has 'AF', 'R2'" \
  "vcf=$work/imputed/chr{chrom}.dose.vcf.gz" "info_filter=DR2 > 0.8" chromosomes=22 "regions=[]"
check_refused "a VCF without the dosage field" \
  "imputed/chr9.dose.vcf.gz: its header has no FORMAT field 'HDS', which 'vcf_dosage' reads; it has 'GT', 'DS'" \
  "${vcf_route[@]}" vcf_dosage=HDS chromosomes=9 "regions=[]"
check_refused "an info_filter with a command" \
  "config: 'info_filter' must be KEY OP NUMBER (R2 >= 0.3, say; OP one of < <= > >= = !=), not 'R2 >= 0.3; touch injected'" \
  "${vcf_route[@]}" "info_filter=R2 >= 0.3; touch injected"
check_refused "an info_filter of no number" \
  "config: 'info_filter' must be KEY OP NUMBER (R2 >= 0.3, say; OP one of < <= > >= = !=), not 'R2 >= \$(touch injected)'" \
  "${vcf_route[@]}" "info_filter=R2 >= \$(touch injected)"
check_refused "a vcf_dosage with a command" \
  "config: 'vcf_dosage' must be the name of a FORMAT field (DS, HDS, ...), not 'DS;touch injected'" \
  "${vcf_route[@]}" "vcf_dosage=DS;touch injected"
check_refused "another brace in vcf" \
  "config: 'vcf' 'imputed/{chr}.dose.vcf.gz' holds a brace, which Snakemake would read as a wildcard; give a path without braces but {chrom}, which stands for the chromosome's name" \
  "vcf=imputed/{chr}.dose.vcf.gz"
check_refused "filters without vcf" \
  "config: 'vcf_dosage', 'info_filter' are read from VCFs; give the study as vcf=..., or leave them empty" \
  plink=study vcf_dosage=DS "info_filter=R2 > 0.3"
check_refused "ld_shards of 0" "config: 'ld_shards' must be a whole number from 1 to 32768, not '0'" \
  plink=study ld_shards=0
check_refused "more shards than a chromosome's SNPs allow" \
  "study.bim: chromosome '22' has $(awk '$1 == 22' study.bim | wc -l) SNPs, too few for ld_shards=400 (PLINK's --parallel needs 2 SNPs a piece); give ld_shards=$(($(awk '$1 == 22' study.bim | wc -l) / 2)) or fewer" \
  plink=study ld_shards=400
check_refused "min_maf above 0.5" "config: 'min_maf' must be a number from 0 to 0.5, not '0.7'" \
  plink=study min_maf=0.7
check_refused "too little memory for plink2" \
  "config: 'import_mem_mb' must be a whole number from 896 to 2147483647, not '512'" "${vcf_route[@]}" import_mem_mb=512

# The steps by hand: PLINK 1.9 on the renamed list, the conversion with the
# list given, the parts joined; one region of the whole of chromosome 22.
by_hand() { # folder bed fam bim_to_convert renamed_bim
  local folder=$1 chromosome
  mkdir -p "$folder"
  for chromosome in 9 22; do
    plink1.9 --bed "$2" --bim "$5" --fam "$3" --chr $chromosome --r2 --ld-window-kb 10 --ld-window 99999 \
      --ld-window-r2 0 --out "$folder/chr$chromosome" >/dev/null
    weighted_ld_prepare --bim "$4" --ld "$folder/chr$chromosome.ld" --genes genes.gtf.gz --chromosome $chromosome \
      --split --node-table "$folder/chr$chromosome.nodes.tsv" --output-dir "$folder/chr$chromosome" 2>/dev/null
    for part in "$folder/chr$chromosome"/part-*/; do (cd "$part" && weighted_ld); done
    weighted_ld_join "$folder/chr$chromosome" -o "$folder/chr$chromosome.weighted_ld.txt"
  done
}
same_results() { # name folder results
  local chromosome
  for chromosome in 9 22; do
    for result in weighted_ld.txt nodes.tsv; do
      cmp -s "$2/chr$chromosome.$result" "$3/chr$chromosome.$result" || fail "$1: chr$chromosome.$result differs"
    done
  done
}
# Every pair of PLINK's table of chromosome 22 in the region's GraphML, both
# ways, with PLINK's r²; every long ID of the table verbatim in the network,
# the node table and the GraphML.
pairs_and_names() { # name plink_table results
  local checked
  checked=$(python3 - "$2" "$3" <<'EOF'
import sys
import xml.etree.ElementTree as tree

table, results = sys.argv[1:]
ns = {"g": "http://graphml.graphdrawing.org/xmlns"}
graph = tree.parse(f"{results}/regions/22_1-100000000.graphml").getroot().find("g:graph", ns)
lds = {(edge.get("source"), edge.get("target")): float(edge.find("g:data[@key='ld']", ns).text)
       for edge in graph.findall("g:edge", ns)}
nodes = {node.get("id") for node in graph.findall("g:node", ns)}
with open(table) as lines:
    header = next(lines).split()
    pairs = [dict(zip(header, line.split())) for line in lines]
wrong = [p for p in pairs if any(abs(lds.get(key, -9) - float(p["R2"])) > 1e-6
                                 for key in ((p["SNP_A"], p["SNP_B"]), (p["SNP_B"], p["SNP_A"])))]
if wrong or len(lds) != 2 * len(pairs):
    sys.exit(f"{len(wrong)} of {len(pairs)} pairs differ from PLINK's table, the GraphML has {len(lds)} edges")
names = {p[k] for p in pairs for k in ("SNP_A", "SNP_B")}
network = set()
for chromosome in (9, 22):
    with open(f"{results}/chr{chromosome}.weighted_ld.txt") as lines:
        network.update(word for line in lines for word in line.split()[:2])
with open(f"{results}/chr22.nodes.tsv") as lines:
    node_table = {line.split("\t")[0] for line in lines}
long_names = {name for name in names if len(name) > 19}
missing = [name for name in long_names if name not in network or name not in node_table or name not in nodes]
if missing or len(long_names) < 10:
    sys.exit(f"{len(long_names)} long IDs on chromosome 22; not verbatim in the results: {missing[:3]}")
print(len(pairs), len(long_names))
EOF
  ) || fail "$1: $checked"
  echo "$checked"
}

# (a) The fileset.
rm -rf .snakemake
run_workflow plink=study outdir=fileset >fileset.log 2>&1 || { tail -20 fileset.log; fail "the fileset route failed"; exit 1; }
weighted_ld_prepare --bim study.bim --renamed-bim renamed.bim 2>/dev/null
cmp -s renamed.bim fileset/work/study.renamed.bim || fail "fileset: the renamed .bim is not weighted_ld_prepare --renamed-bim's"
[ -z "$(find fileset -name "*.bed")" ] || fail "fileset: a .bed was copied: $(find fileset -name "*.bed")"
grep -q -- "--bed $work/study.bed\|--bed study.bed" fileset/work/chr9/plink.log || fail "fileset: PLINK did not read study.bed"
by_hand hand_fileset study.bed study.fam study.bim renamed.bim
same_results fileset hand_fileset fileset
read -r fileset_pairs fileset_long < <(pairs_and_names fileset hand_fileset/chr22.ld fileset)
grep -q "renamed: [1-9][0-9]* with ID '.', [1-9][0-9]* listed more than once" fileset/logs/renamed_bim.log ||
  fail "fileset: the renaming renamed nothing: $(cat fileset/logs/renamed_bim.log)"

# min_maf on a fileset: PLINK 1.9's --maf drops the variants that awk
# finds of a lower allele frequency.
rare=$(zcat imputed/chr22.dose.vcf.gz | awk -F '\t' '!/^#/ {sum = 0; for (i = 10; i <= NF; i++) {
    split($i, call, ":"); sum += call[2] }; f = sum / (2 * (NF - 9)); if (f > 0.5) f = 1 - f; if (f < 0.01) n++ }
  END {print n}')
run_workflow plink=study outdir=fileset_maf min_maf=0.01 chromosomes=22 "regions=[]" >fileset_maf.log 2>&1 ||
  fail "the fileset with min_maf failed: $(tail -5 fileset_maf.log)"
grep -q "^$rare variants removed due to minor allele threshold" fileset_maf/logs/chr22.plink.log ||
  fail "fileset min_maf=0.01: PLINK did not remove $rare variants: $(grep "allele threshold" fileset_maf/logs/chr22.plink.log)"
grep -qxF "  min_maf: 0.01" fileset_maf/chr22.provenance.yaml || fail "fileset min_maf=0.01 is not in the record"

# (b) The per-chromosome VCFs, filtered; the variants kept by hand.
run_workflow "${vcf_route[@]}" outdir=vcf >vcf.log 2>&1 || { tail -20 vcf.log; fail "the VCF route failed"; exit 1; }
mkdir hand_vcf
for chromosome in 9 22; do
  plink2 --vcf imputed/chr$chromosome.dose.vcf.gz dosage=DS --max-alleles 2 --extract-if-info "R2 >= 0.3" \
    --maf 0.01 --make-bed --out hand_vcf/imported$chromosome >/dev/null
  # R2 of at least 0.3, then a minor allele frequency of the dosages of at
  # least 0.01.
  counts=$(zcat imputed/chr$chromosome.dose.vcf.gz | awk -F '\t' '!/^#/ {
      total++; split($8, info, ";"); r2 = substr(info[2], 4); if (r2 < 0.3) next
      kept_r2++; sum = 0; for (i = 10; i <= NF; i++) { split($i, call, ":"); sum += call[2] }
      f = sum / (2 * (NF - 9)); if (f > 0.5) f = 1 - f; if (f >= 0.01) kept++ }
    END {print total, kept_r2, kept}')
  read -r total kept_r2 kept <<<"$counts"
  log=vcf/work/chr$chromosome/plink2.log
  grep -q "^$kept_r2 out of $total variants loaded" $log || fail "chr$chromosome: plink2 kept not $kept_r2 of $total by R2: $(grep "variants loaded" $log)"
  grep -q "^$((kept_r2 - kept)) variants removed due to allele frequency" $log ||
    fail "chr$chromosome: plink2 removed not $((kept_r2 - kept)) by MAF: $(grep "allele frequency" $log)"
  [ "$(wc -l <vcf/work/chr$chromosome/study.renamed.bim)" = "$kept" ] || fail "chr$chromosome: not $kept variants kept"
  [ "$kept_r2" -lt "$total" ] && [ "$kept" -lt "$kept_r2" ] || fail "chr$chromosome: nothing filtered ($total $kept_r2 $kept)"
  echo "chr$chromosome: $total variants, $((total - kept_r2)) with R2 < 0.3, $((kept_r2 - kept)) with MAF < 0.01, $kept kept"
  weighted_ld_prepare --bim hand_vcf/imported$chromosome.bim --renamed-bim hand_vcf/renamed$chromosome.bim 2>/dev/null
  cmp -s hand_vcf/renamed$chromosome.bim vcf/work/chr$chromosome/study.renamed.bim ||
    fail "chr$chromosome: the renamed .bim differs from the import by hand"
done
# The conversion by hand with the list that plink2 wrote.
for chromosome in 9 22; do
  mkdir -p hand_vcf/$chromosome
  plink1.9 --bed hand_vcf/imported$chromosome.bed --bim hand_vcf/renamed$chromosome.bim \
    --fam hand_vcf/imported$chromosome.fam --chr $chromosome --r2 --ld-window-kb 10 --ld-window 99999 \
    --ld-window-r2 0 --out hand_vcf/chr$chromosome >/dev/null
  weighted_ld_prepare --bim hand_vcf/imported$chromosome.bim --ld hand_vcf/chr$chromosome.ld --genes genes.gtf.gz \
    --chromosome $chromosome --split --node-table hand_vcf/chr$chromosome.nodes.tsv \
    --output-dir hand_vcf/$chromosome/parts 2>/dev/null
  for part in hand_vcf/$chromosome/parts/part-*/; do (cd "$part" && weighted_ld); done
  weighted_ld_join hand_vcf/$chromosome/parts -o hand_vcf/chr$chromosome.weighted_ld.txt
done
same_results vcf hand_vcf vcf
read -r vcf_pairs vcf_long < <(pairs_and_names vcf hand_vcf/chr22.ld vcf)
# No alias of weighted_ld's files (@POSITION) in any result: the study's IDs
# hold no '@'.
for results in fileset vcf; do
  leaked=$(grep -l "@[0-9]" $results/*.txt $results/*.tsv $results/regions/* || true)
  [ -z "$leaked" ] || fail "$results: an alias is left in $leaked"
done
left=$(cd vcf/work && find . -name "study.bed" -o -name "study.fam" -o -name "shards" -o -name ".import_vcf.*")
[ -z "$left" ] || fail "vcf: the imported filesets were left: $left"
record=vcf/chr9.provenance.yaml
for line in "  vcf: imputed/chr{chrom}.dose.vcf.gz" "  info_filter: R2 >= 0.3" "  min_maf: 0.01" "  vcf_dosage: DS" \
  "  ld_shards: 1" "  plink2: $(plink2 --version)" "- path: $work/imputed/chr22.dose.vcf.gz" "- path: $work/imputed/chr9.dose.vcf.gz" \
  "  bytes: $(stat -c %s imputed/chr9.dose.vcf.gz)" "  sha256: $(sha256sum imputed/chr9.dose.vcf.gz | cut -d' ' -f1)"; do
  grep -qxF -- "$line" $record || fail "$record has no line '$line'"
done

# ld_shards=3: the same bytes, and no piece left.
run_workflow "${vcf_route[@]}" outdir=shards ld_shards=3 >shards.log 2>&1 || { tail -20 shards.log; fail "ld_shards=3 failed"; }
[ "$(grep -c "^rule plink_ld:" shards.log)" = 6 ] || fail "ld_shards=3: not 3 plink_ld jobs per chromosome"
for result in chr9.weighted_ld.txt chr9.nodes.tsv chr22.weighted_ld.txt chr22.nodes.tsv regions/22_1-100000000.graphml \
  regions/22_1-100000000.weighted_ld.txt; do
  cmp -s vcf/$result shards/$result || fail "ld_shards=3: $result differs from ld_shards=1"
done
for chromosome in 9 22; do
  zstd -dc shards/work/chr$chromosome/plink.ld.zst | cmp -s - <(zstd -dc vcf/work/chr$chromosome/plink.ld.zst) ||
    fail "ld_shards=3: the table of chr$chromosome differs"
done
[ -z "$(find shards/work -name "plink.ld.[0-9]*")" ] || fail "ld_shards=3 left its pieces"
# The joined table is the 3 pieces' zstd frames, one after the other, which
# the conversion read as one stream.
frames=$(zstd -l shards/work/chr9/plink.ld.zst | awk 'NR == 2 {print $1}')
[ "$frames" = 3 ] || fail "ld_shards=3: the table of chr9 is $frames zstd frames, not 3"
grep -qxF "  ld_shards: 3" shards/chr9.provenance.yaml || fail "ld_shards=3 is not in the record"
# Threads and memory are the jobs' own: other values plan nothing, though
# the imported filesets and the pieces are gone. Another filter imports again.
run_workflow "${vcf_route[@]}" outdir=shards ld_shards=3 plink_threads=2 plink_mem_mb=1024 import_mem_mb=2048 \
  convert_threads=1 --dry-run >shards_again.log 2>&1
grep -q "Nothing to be done" shards_again.log || fail "other threads and memory plan jobs: $(grep -m3 "^rule" shards_again.log)"
run_workflow "${vcf_route[@]}" outdir=shards ld_shards=3 "info_filter=R2 > 0.5" --dry-run >filter_again.log 2>&1
[ "$(grep -c "^rule import_vcf:" filter_again.log)" = 2 ] || fail "another info_filter does not import both chromosomes again"

# One VCF of both chromosomes: its ##contig lines give them; the same results.
run_workflow vcf=both.vcf.gz vcf_dosage=DS "info_filter=R2 >= 0.3" min_maf=0.01 outdir=both >both.log 2>&1 ||
  { tail -20 both.log; fail "one VCF of both chromosomes failed"; }
same_results "one VCF" vcf both
# The same as a BCF, written by plink2 (its records on 9 and 22, GT alone,
# which the dosages equal).
plink2 --vcf both.vcf.gz --export bcf --out both >/dev/null
run_workflow vcf=both.bcf "info_filter=R2 >= 0.3" min_maf=0.01 outdir=bcf >bcf.log 2>&1 ||
  { tail -20 bcf.log; fail "one BCF of both chromosomes failed"; }
grep -qx "  --bcf both.bcf" bcf/work/chr9/plink2.log || fail "the BCF was not read with --bcf"
same_results "one BCF" vcf bcf

[ $failed = 0 ] || exit 1
echo "$(tr '\n' ';' <study_counts.txt) the fileset's chromosome 22: $fileset_pairs pairs, $fileset_long long IDs;" \
  "the VCFs': $vcf_pairs pairs, $vcf_long long IDs, as PLINK's own tables; ld_shards=3 as 1; 16 checks before work"
