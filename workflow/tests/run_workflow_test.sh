#!/usr/bin/env bash
# The Snakemake workflow on simulated genotypes of two chromosomes: chromosome
# 9 with enough SNPs to need several parts, chromosome 22 with one part, and a
# gzipped GTF with genes on both. Every setting is given with --config.
#
# - The checks before any job: each problem is one line, exit status 1, and
#   nothing is started; the study's files are judged by weighted_ld_prepare
#   --check (a BED9 file named genes.txt is read; a .bim as the annotation
#   and a gzipped GTF cut short are refused); outdir=-results works.
# - Each chromosome's network and node table equal those of the same steps
#   run by hand, and its genome-browser track and index those of
#   weighted_ld_export on the parts by hand, which tabix reads by region;
#   its provenance record names the programs' versions, the settings, the
#   track and the study's files with their SHA-256; the parts are gone.
# - Three regions (a gene, a range on chromosome 22, and a range of more
#   than 2000 SNPs, converted in parts): each network and node table equal
#   those of weighted_ld_prepare --region by hand, the GraphML those of
#   weighted_ld_export by hand and holds the whole network in networkx; the
#   pictures are a PNG and an SVG with text, and the heatmap and the page
#   equal those of weighted_ld_plot by hand; each region has its record;
#   each chromosome its overview picture; snakemake --report writes one page
#   that holds every picture. Each check before work on a region is one line.
# - A rerun finds nothing to do, nor does one with other threads and memory
#   (PLINK's --memory follows the job's); with no chromosome list, the
#   chromosomes with genes are converted.
# - compress=gz and zst give the same network, compressed, and remove the
#   network of the compression before; the LD tables are not made again.
# - The README's Slurm command, as written, plans the jobs (a dry run).
# - A part that fails fails the job, with the part's name in the log; the
#   rerun leaves no part behind.
# - Ctrl-C while a region's job works leaves none of its results, and the
#   same command then runs it again.
# - A new annotation with pictures=false and tracks=false leaves no
#   picture, page or track of the earlier networks.
#
#   workflow/tests/run_workflow_test.sh SOURCE_DIR PREPARE_PROGRAM WEIGHTED_LD_PROGRAM
#
# Exits 77 (skipped) when snakemake, plink1.9 or zstd is missing, or when
# weighted_ld_prepare has no --split. weighted_ld_plot and weighted_ld_export
# are taken from beside weighted_ld_prepare; without python3-matplotlib the
# workflow runs with pictures=false, without python3-pysam with
# tracks=false, and says so; without tabix, the tracks are not read by
# region.
set -euo pipefail
root=$(realpath "$1")
prepare=$(realpath "$2")
weighted_ld=$(realpath "$3")
source "$(dirname "$0")/needs.sh"
needs snakemake plink1.9 zstd
if ! "$prepare" --help | grep -q -- --split; then
  echo "skipped: $prepare has no --split"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# The workflow finds the programs on PATH.
mkdir bin
ln -s "$prepare" bin/weighted_ld_prepare
ln -s "$weighted_ld" bin/weighted_ld
tools=$(dirname "$prepare")
ln -s "$tools/weighted_ld_plot" bin/weighted_ld_plot
ln -s "$tools/weighted_ld_export" bin/weighted_ld_export
ln -s "$tools/weighted_ld_join" bin/weighted_ld_join
export PATH=$work/bin:$PATH
pictures=true
if ! /usr/bin/python3 -c 'import matplotlib' 2>/dev/null; then
  echo "python3-matplotlib is not installed: the workflow runs with pictures=false"
  pictures=false
fi
tracks=true
if ! /usr/bin/python3 -c 'import pysam' 2>/dev/null; then
  echo "python3-pysam is not installed: the workflow runs with tracks=false"
  tracks=false
fi
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

source "$root/workflow/tests/simulated_study.sh"

window_kb=10
# A gene, a range on chromosome 22 written with commas (quoted in the list),
# and 4 Mb of chromosome 9: more than 2000 SNPs.
# shellcheck disable=SC2054 # the commas are the range's own
regions=(GENE5 chr22:17,100,000-17,400,000 9:10Mb-14Mb)
# shellcheck disable=SC2054
names=(GENE5 chr22_17,100,000-17,400,000 9_10Mb-14Mb)
region_chromosomes=(9 22 9)
settings=(plink=study genes=genes.gtf.gz outdir=results ld_window_kb=$window_kb ld_window=99999 ld_window_r2=0
  plink_command="$(command -v plink1.9)" plink_mem_mb=512 convert_mem_mb=256 convert_threads=2
  "regions=[${regions[0]},\"${regions[1]}\",${regions[2]}]" "pictures=$pictures" "tracks=$tracks")
workflow=(snakemake --snakefile "$root/workflow/Snakefile" --cores 2 --config "${settings[@]}")
run_workflow() {
  "${workflow[@]}" "$@"
}

# The checks before work. Each case: a name, the line expected, then the
# command's words; it runs with the settings above and may override them.
printf '9\t10000000\t10100000\tGENEA\n' >genes9.bed
check_refused() { # name expected_line command...
  local name=$1 expected=$2
  shift 2
  rm -rf results .snakemake
  local output status=0
  output=$("$@" 2>&1) || status=$?
  [ "$status" = 1 ] || fail "$name: exit status $status, not 1"
  [ "$output" = "$expected" ] || fail "$name: printed '$output', not '$expected'"
  [ ! -e results ] || fail "$name: started work: $(find results | head -5)"
}
check_refused "chromosomes the .bim lacks" \
  "weighted_ld workflow: study.bim: no chromosome '21', '23'; it has chromosomes '9', '22'" \
  run_workflow chromosomes=[9,21,chr23]
check_refused "no gene on a chromosome" \
  "weighted_ld workflow: genes9.bed: no gene on chromosome '22'; it has genes on '9'" \
  run_workflow genes=genes9.bed chromosomes=[9,22] "regions=[]"
check_refused "annotation missing" \
  "weighted_ld workflow: gencode.gtf.gz: no such file; 'genes' names the gene annotation, a GTF or a BED file" \
  run_workflow genes=gencode.gtf.gz
check_refused "PLINK fileset missing" \
  "weighted_ld workflow: cohort.bed: no such file; 'plink' names the prefix of the PLINK fileset's .bed, .bim and .fam" \
  run_workflow plink=cohort
check_refused "plink_command not on PATH" \
  "weighted_ld workflow: config: plink_command 'plink-1.9' is not found on PATH; install PLINK 1.9 (Debian: apt-get install plink1.9) or give plink_command its full path" \
  run_workflow plink_command=plink-1.9
check_refused "programs not on PATH" \
  "weighted_ld workflow: weighted_ld, weighted_ld_prepare, weighted_ld_join, weighted_ld_plot, weighted_ld_export: not found on PATH; install the weighted-ld package, or put the folder that holds the programs on PATH; or give --config pictures=false to draw no picture" \
  env PATH="${PATH#"$work/bin:"}" "${workflow[@]}" pictures=true
check_refused "unknown key" \
  "weighted_ld workflow: config: unknown key 'prepare_mem_mb'; the keys are chromosomes, compress, convert_mem_mb, convert_threads, genes, import_mem_mb, info_filter, ld_shards, ld_window, ld_window_kb, ld_window_r2, min_maf, outdir, overview_mem_mb, pictures, plink, plink2_command, plink_command, plink_mem_mb, plink_threads, region_mem_mb, region_threads, regions, tracks, vcf, vcf_dosage" \
  run_workflow prepare_mem_mb=1024
# The regions: a gene not in the annotation, a name on two chromosomes, a
# chromosome not in the .bim, a name that is a path.
printf '9\t10000000\t10100000\tGENEA\n22\t17000000\t17100000\tGENEA\n' >twice.bed
check_refused "a region's gene not in the annotation" \
  "weighted_ld workflow: config: 'regions': 'GENE60': no gene in genes.gtf.gz has that name or ID" \
  run_workflow "regions=[GENE60]"
check_refused "a region's gene on two chromosomes" \
  "weighted_ld workflow: config: 'regions': 'genea': genes of that name or ID lie on chromosomes '9', '22'; give one's ID, or its range C:START-END" \
  run_workflow genes=twice.bed "regions=[genea]"
check_refused "a region with no SNP of the .bim" \
  "weighted_ld workflow: study.bim: no SNP lies in the region '22:1-100' (1-100 on chromosome '22'); the chromosome's 1800 SNPs lie at 17001343-19753836" \
  run_workflow "regions=[22:1-100]"
check_refused "a region's chromosome not in the .bim" \
  "weighted_ld workflow: study.bim: no chromosome 'chr21' for the region 'chr21:1-100'; it has chromosomes '9', '22'" \
  run_workflow "regions=[chr21:1-100]"
check_refused "a region's name that is a path" \
  "weighted_ld workflow: config: 'regions': '../GENE5' cannot name a file: a region's name holds letters, digits and _ . , - (':' written as '_'); give the gene's ID, or its range C:START-END" \
  run_workflow "regions=[../GENE5]"
# weighted_ld_plot missing, or without matplotlib: a "python3" that finds
# no package.
mkdir no_plot no_matplotlib
ln -s "$prepare" "$weighted_ld" "$tools/weighted_ld_export" "$tools/weighted_ld_join" no_plot/
printf '#!/bin/sh\nexit 1\n' >no_matplotlib/python3-without-matplotlib
printf '#!%s -S\n' "$work/no_matplotlib/python3-without-matplotlib" >no_matplotlib/weighted_ld_plot
chmod +x no_matplotlib/weighted_ld_plot no_matplotlib/python3-without-matplotlib
check_refused "weighted_ld_plot not on PATH" \
  "weighted_ld workflow: weighted_ld_plot: not found on PATH; install the weighted-ld package, or put the folder that holds the programs on PATH; or give --config pictures=false to draw no picture" \
  env PATH="$work/no_plot:${PATH#"$work/bin:"}" "${workflow[@]}" pictures=true
check_refused "matplotlib missing" \
  "weighted_ld workflow: weighted_ld_plot: matplotlib is not installed for $work/no_matplotlib/python3-without-matplotlib -S; install it (Debian: apt-get install python3-matplotlib), or give --config pictures=false to draw no picture" \
  env PATH="$work/no_matplotlib:$PATH" "${workflow[@]}" pictures=true
# weighted_ld_export without pysam: the tracks need it, the regions' GraphML
# does not.
mkdir no_pysam
printf '#!%s -S\n' "$work/no_matplotlib/python3-without-matplotlib" >no_pysam/weighted_ld_export
chmod +x no_pysam/weighted_ld_export
check_refused "pysam missing" \
  "weighted_ld workflow: weighted_ld_export: pysam is not installed for $work/no_matplotlib/python3-without-matplotlib -S; install it (Debian: apt-get install python3-pysam), or give --config tracks=false to write no track" \
  env PATH="$work/no_pysam:$PATH" "${workflow[@]}" pictures=false tracks=true
check_refused "a job asking for less than 256 MiB" \
  "weighted_ld workflow: config: 'convert_mem_mb' must be a whole number from 256 to 2147483647, not '64'" \
  run_workflow convert_mem_mb=64
# Braces would be Snakemake's wildcards: results/{chrom} would scatter the
# results into one folder for each chromosome.
check_refused "braces in outdir" \
  "weighted_ld workflow: config: 'outdir' 'results/{chrom}' holds a brace, which Snakemake would read as a wildcard; give a path without braces" \
  run_workflow "outdir=results/{chrom}"
# The study's files are read by weighted_ld_prepare --check, as the
# conversion reads them: a .bim as the annotation, a gzipped GTF cut short.
check_refused "a .bim as the annotation" \
  "weighted_ld workflow: study.bim:1: the annotation's name does not end in .gtf or .bed, and its first record is neither a GTF record (9 tab-separated fields, start and end the 4th and 5th) nor a BED record (chromosome, start, end, ...)" \
  run_workflow genes=study.bim
head -c 600 genes.gtf.gz >cut.gtf.gz
check_refused "a gzipped GTF cut short" \
  "weighted_ld workflow: cut.gtf.gz: broken gzip data: unexpected end of file" \
  run_workflow genes=cut.gtf.gz

# A BED9 file named genes.txt is read as the conversion reads it: a BED
# file, by its first record.
printf '9\t10000000\t10100000\tGENEA\t0\t+\t10000000\t10100000\t0\n' >genes.txt
run_workflow genes=genes.txt chromosomes=9 "regions=[GENEA]" --dry-run >bed9.log 2>&1 ||
  fail "a BED9 file named genes.txt is refused: $(tail -3 bed9.log)"
rm -rf .snakemake

# The chromosomes with genes, when none is listed: with genes on chromosome 9
# alone, only its jobs.
run_workflow genes=genes9.bed "regions=[]" --dry-run >default_chromosomes.log 2>&1
if ! grep -q "output: results/chr9.weighted_ld.txt" default_chromosomes.log ||
  grep -q "chr22" default_chromosomes.log; then
  fail "with genes on chromosome 9 alone, the default chromosomes are not [9]: $(grep "output:" default_chromosomes.log)"
fi
rm -rf .snakemake

# The README's Slurm command as written, its placeholders (PARTITION) kept:
# a dry run plans this study's jobs, PLINK's with its own runtime.
slurm_command=$(awk '/^### On a Slurm cluster/ {section = 1} section && /^```sh$/ {inside = 1; next}
  inside && /^```$/ {exit} inside' "$root/README.md")
ln -s genes.gtf.gz gencode.annotation.gtf.gz
rm -rf .snakemake
bash -c "${slurm_command//workflow\/Snakefile/$root/workflow/Snakefile} --dry-run" >readme_slurm.log 2>&1 ||
  fail "the README's Slurm command fails: $(tail -3 readme_slurm.log)"
grep -q "resources: .*slurm_partition=PARTITION, runtime=720" readme_slurm.log ||
  fail "the README's Slurm command plans no plink_ld job of runtime 720 in PARTITION: $(grep -m2 resources: readme_slurm.log)"
rm -rf .snakemake results

run_workflow >first_run.log 2>&1 || { cat first_run.log; fail "the workflow failed"; exit 1; }
jobs=$(grep -c "^Finished job" first_run.log)
expected_jobs=$([ $pictures = true ] && echo 11 || echo 9)
[ "$jobs" = "$expected_jobs" ] ||
  fail "the run took $jobs jobs, not the renamed .bim, 2 per chromosome, an overview per chromosome, one per region and the target"

# The same steps by hand.
mkdir hand
for chromosome in 9 22; do
  plink1.9 --bfile study --chr $chromosome --r2 gz --ld-window-kb $window_kb --ld-window 99999 --ld-window-r2 0 \
    --out hand/chr$chromosome >/dev/null
  weighted_ld_prepare --bim study.bim --ld hand/chr$chromosome.ld.gz --genes genes.gtf.gz --chromosome $chromosome \
    --split --node-table hand/chr$chromosome.nodes.tsv --output-dir hand/chr$chromosome 2>/dev/null
  for part in hand/chr$chromosome/part-*/; do (cd "$part" && weighted_ld); done
  cat hand/chr$chromosome/part-*/chr9_LD_processed.txt >hand/chr$chromosome.weighted_ld.txt
  cmp hand/chr$chromosome.weighted_ld.txt results/chr$chromosome.weighted_ld.txt || fail "chr$chromosome network differs"
  cmp hand/chr$chromosome.nodes.tsv results/chr$chromosome.nodes.tsv || fail "chr$chromosome node table differs"
  if [ $tracks = true ]; then
    weighted_ld_export hand/chr$chromosome -o hand/chr$chromosome.bedpe.gz --chromosome-name $chromosome
    for file in bedpe.gz bedpe.gz.tbi; do
      cmp hand/chr$chromosome.$file results/chr$chromosome.$file || fail "chr$chromosome: $file differs"
    done
  fi
done
# tabix answers a query by its index with the pairs whose span (start1 to
# end2) crosses the range: those that a scan of the whole track finds.
if [ $tracks = true ] && command -v tabix >/dev/null; then
  for query in 9:10500000-10600000 22:17100000-17100500; do
    chromosome=${query%%:*} range=${query#*:}
    tabix results/chr$chromosome.bedpe.gz "$query" >tabix.out || fail "tabix $query failed"
    zcat results/chr$chromosome.bedpe.gz | awk -F '\t' -v start="${range%-*}" -v end="${range#*-}" \
      '!/^#/ && $2 < end && $6 >= start' | cmp - tabix.out || fail "tabix $query: not the pairs across the range"
    [ "$(wc -l <tabix.out)" -gt 10 ] || fail "tabix $query found $(wc -l <tabix.out) pairs"
  done
fi
parts=$(ls -d hand/chr9/part-* | wc -l)
lines=$(wc -l <results/chr9.weighted_ld.txt)
inside=$(grep -c "	0\.8	GENE" results/chr9.nodes.tsv)
if [ "$parts" -lt 3 ] || [ "$lines" -lt 20000 ] || [ "$inside" -lt 100 ]; then
  fail "chromosome 9 too small to test the parts: $parts parts, $lines lines, $inside SNPs in genes"
fi
[ "$(ls -d hand/chr22/part-* | wc -l)" = 1 ] || fail "chromosome 22 has more than one part"

# Each region by hand: its pairs from the chromosome's table, converted
# (in parts when the region has more than 2000 SNPs, then joined), exported.
mkdir hand/regions
for i in 0 1 2; do
  name=${names[$i]} chromosome=${region_chromosomes[$i]} folder=hand/regions/${names[$i]}
  # The region of more than 2000 SNPs in parts, the others as one set.
  split=()
  [ $i != 2 ] || split=(--split)
  weighted_ld_prepare --bim study.bim --ld "hand/chr$chromosome.ld.gz" --genes genes.gtf.gz --chromosome "$chromosome" \
    --region "${regions[$i]}" --allow-intergenic --node-table "$folder.nodes.tsv" --output-dir "$folder" \
    "${split[@]}" 2>/dev/null
  sets=("$folder")
  [ $i != 2 ] || sets=("$folder"/part-*)
  for set in "${sets[@]}"; do
    (cd "$set" && weighted_ld) && cat "$set/chr9_LD_processed.txt" >>"$folder.weighted_ld.txt"
  done
  weighted_ld_export "$folder" -o "$folder.graphml" --chromosome-name "$chromosome" --ld-cutoff 0
  results=(weighted_ld.txt nodes.tsv graphml)
  if [ $pictures = true ]; then
    weighted_ld_plot "$folder" -o "$folder.heatmap.png" --chromosome-name "$chromosome" --style heatmap
    weighted_ld_plot "$folder" -o "$folder.html" --chromosome-name "$chromosome"
    results+=(heatmap.png html)
  fi
  for result in "${results[@]}"; do
    cmp "$folder.$result" "results/regions/$name.$result" || fail "region $name: $result differs"
  done
done
region_parts=$(find "hand/regions/${names[2]}" -name "part-*" | wc -l)
[ "$region_parts" -ge 2 ] || fail "region ${names[2]} has $region_parts part, not several"
[ "$(wc -l <results/regions/GENE5.nodes.tsv)" -gt 10 ] || fail "region GENE5 has few SNPs"

# The region's files: the GraphML holds the whole network, the pictures are
# a PNG and an SVG whose text is text (the gene's name), each region has its
# record.
if /usr/bin/python3 -c 'import networkx' 2>/dev/null; then
  for name in "${names[@]}"; do
    counts=$(/usr/bin/python3 -c 'import sys, networkx as nx
graph = nx.read_graphml(sys.argv[1])
print(graph.number_of_nodes(), graph.number_of_edges(), graph.is_directed())' "results/regions/$name.graphml")
    wanted="$(($(wc -l <"results/regions/$name.nodes.tsv") - 1)) $(wc -l <"results/regions/$name.weighted_ld.txt") True"
    [ "$counts" = "$wanted" ] || fail "region $name: networkx reads $counts from the GraphML, not $wanted"
  done
fi
if [ $pictures = true ]; then
  for picture in results/regions/*.png results/chr9.overview.png results/chr22.overview.png; do
    [ "$(head -c 8 "$picture" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$picture is not a PNG"
  done
  grep -q "<text[^>]*>GENE5</text>" results/regions/GENE5.svg || fail "GENE5.svg has no text GENE5"
  for name in "${names[@]}"; do
    grep -q "<svg" "results/regions/$name.svg" || fail "$name.svg is not an SVG"
  done
fi
record=results/regions/GENE5.provenance.yaml
for line in "region: GENE5" "chromosome: '9'" "  graphml: GENE5.graphml" \
  "  weighted_ld_export: $(weighted_ld_export --version)" \
  "  sha256: $(sha256sum study.bed | cut -d' ' -f1)"; do
  grep -qxF -- "$line" $record || fail "$record has no line '$line'"
done
for line in "  svg: GENE5.svg" "  heatmap: GENE5.heatmap.png" "  page: GENE5.html"; do
  [ $pictures = false ] || grep -qxF "$line" $record || fail "$record has no line '$line'"
done
grep -q "^weighted_ld_prepare: 'weighted_ld_prepare: pairs kept: [0-9]*; .*; parts: $region_parts'$" \
  "results/regions/${names[2]}.provenance.yaml" || fail "the record of ${names[2]} has no summary line of $region_parts parts"

# The report: one page that holds every picture, with its caption.
# Snakemake 7 downloads the page's scripts and styles while it writes a
# report; offline_report.py answers those downloads with stand-ins.
if [ $pictures = true ]; then
  /usr/bin/python3 "$root/workflow/tests/offline_report.py" --snakefile "$root/workflow/Snakefile" \
    --config "${settings[@]}" --report report.html >report.log 2>&1 || fail "the report failed: $(tail -5 report.log)"
  held=$(grep -o "data:image/png;[^\"]*filename=[^;]*;base64,iVBORw0KGgo" report.html | sed 's/.*filename=//; s/;.*//' |
    sort | tr '\n' ' ')
  wanted=$(printf '%s.png\n' chr9.overview chr22.overview "${names[@]}" "${names[@]/%/.heatmap}" | sort | tr '\n' ' ')
  [ "$held" = "$wanted" ] || fail "report.html holds the PNGs $held, not $wanted"
  pages=$(grep -o "data:text/html;[^\"]*filename=[^;]*;base64," report.html | sed 's/.*filename=//; s/;.*//' |
    sort | tr '\n' ' ')
  wanted=$(printf '%s.html\n' "${names[@]}" | sort | tr '\n' ' ')
  [ "$pages" = "$wanted" ] || fail "report.html holds the pages $pages, not $wanted"
  grep -qF 'The region <tt class=\"docutils literal\">GENE5</tt> on chromosome' report.html || fail "report.html has no caption of the region GENE5"
fi

# What is left: the LD tables and PLINK's logs, the record of the study's
# files, the jobs' logs; no part.
left=$(cd results && find . -type f | sed 's|^\./||; s|work/inputs/[0-9a-f]*\.yaml$|work/inputs/KEY.yaml|' | sort | tr '\n' ' ')
files=(chr22.nodes.tsv chr22.provenance.yaml chr22.weighted_ld.txt chr9.nodes.tsv chr9.provenance.yaml
  chr9.weighted_ld.txt logs/chr22.convert.log logs/chr22.plink.log logs/chr9.convert.log logs/chr9.plink.log
  work/chr22/plink.ld.zst work/chr22/plink.log work/chr9/plink.ld.zst work/chr9/plink.log work/inputs/KEY.yaml
  work/study.renamed.bim logs/renamed_bim.log)
[ $pictures = false ] || files+=(chr9.overview.png chr22.overview.png logs/chr9.overview.log logs/chr22.overview.log)
[ $tracks = false ] || files+=(chr9.bedpe.gz chr9.bedpe.gz.tbi chr22.bedpe.gz chr22.bedpe.gz.tbi)
for name in "${names[@]}"; do
  files+=("logs/regions/$name.log" "regions/$name".{weighted_ld.txt,nodes.tsv,graphml,provenance.yaml})
  [ $pictures = false ] || files+=("regions/$name".{png,svg,heatmap.png,html})
done
expected=$(printf '%s\n' "${files[@]}" | sort | tr '\n' ' ')
[ "$left" = "$expected" ] || fail "results/ holds: $left, not $expected"

# The provenance record.
record=results/chr9.provenance.yaml
for line in "chromosome: '9'" "  weighted_ld: weighted_ld $("$weighted_ld" --version | cut -d' ' -f2)" \
  "  weighted_ld_prepare: weighted_ld_prepare $("$prepare" --version | cut -d' ' -f2)" \
  "  weighted_ld_join: weighted_ld_join $("$prepare" --version | cut -d' ' -f2)" \
  "  plink: $(plink1.9 --version)" "  snakemake: $(snakemake --version)" "  ld_window_kb: $window_kb" \
  "  ld_window_r2: 0" "  compress: none" "- path: $work/study.bed" "  bytes: $(stat -c %s study.bed)" \
  "  sha256: $(sha256sum study.bed | cut -d' ' -f1)" "  sha256: $(sha256sum genes.gtf.gz | cut -d' ' -f1)"; do
  grep -qxF -- "$line" $record || fail "$record has no line '$line'"
done
if [ $tracks = true ]; then
  for line in "  track: chr9.bedpe.gz" "  track_index: chr9.bedpe.gz.tbi" \
    "  weighted_ld_export: $(weighted_ld_export --version)"; do
    grep -qxF -- "$line" $record || fail "$record has no line '$line'"
  done
fi
grep -qx "date: '$(date -u +%Y-%m-%d)T[0-9:]*Z'" $record || fail "$record has no date of today"
grep -q "^weighted_ld_prepare: 'weighted_ld_prepare: pairs kept: [0-9]*; .*; parts: $parts'$" $record ||
  fail "$record has no summary line of weighted_ld_prepare"

run_workflow >second_run.log 2>&1
grep -q "Nothing to be done" second_run.log || fail "the rerun did something: $(cat second_run.log)"
# Ctrl-C while a region's job exports its network: the job has put none of
# its results in place, so the same command runs it again (no
# IncompleteFilesException). Ctrl-C reaches every process of the
# foreground group, with SIGINT at its default action.
mkdir slow_export
printf '#!/bin/sh\ntouch "%s/export_started"\nsleep 60\n' "$work" >slow_export/weighted_ld_export
chmod +x slow_export/weighted_ld_export
rm results/regions/GENE5.graphml
PATH=$work/slow_export:$PATH python3 -c 'import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.setsid()
os.execvp(sys.argv[1], sys.argv[1:])' "${workflow[@]}" >interrupted.log 2>&1 &
interrupted=$!
for _ in $(seq 300); do
  [ ! -e export_started ] || break
  sleep 0.1
done
kill -INT -- -$interrupted
wait $interrupted || true
left=$(find results -path "results/regions/GENE5.*")
[ -z "$left" ] || fail "Ctrl-C left the region's results in place: $left"
run_workflow >after_interrupt.log 2>&1 || fail "the same command after Ctrl-C failed: $(grep -m1 -A3 Exception after_interrupt.log)"
cmp results/regions/GENE5.weighted_ld.txt hand/regions/GENE5.weighted_ld.txt || fail "the region after Ctrl-C differs"

# Threads and memory are the jobs' own, never results: other values plan no
# job. PLINK's workspace is the job's memory less 256 MiB.
run_workflow plink_mem_mb=1024 plink_threads=2 convert_mem_mb=512 convert_threads=1 region_mem_mb=2048 \
  region_threads=2 overview_mem_mb=1024 --dry-run >resources_run.log 2>&1
grep -q "Nothing to be done" resources_run.log ||
  fail "other threads and memory plan jobs: $(grep -m3 "^rule\|reason" resources_run.log)"
grep -qx "  --memory 256" results/work/chr9/plink.log || fail "PLINK's --memory is not plink_mem_mb less 256"
run_workflow chromosomes= >default_run.log 2>&1
grep -q "Nothing to be done" default_run.log || fail "with no chromosome list, not just 9 and 22: $(cat default_run.log)"

# Compressed networks: the same bytes once decompressed; the LD tables stay.
for compress in gz zst; do
  run_workflow compress=$compress >compress_$compress.log 2>&1 || fail "compress=$compress failed"
  grep -q "rule plink_ld:" compress_$compress.log && fail "compress=$compress made the LD tables again"
  for chromosome in 9 22; do
    $([ $compress = gz ] && echo zcat || echo zstdcat) results/chr$chromosome.weighted_ld.txt.$compress |
      cmp - hand/chr$chromosome.weighted_ld.txt || fail "compress=$compress: chr$chromosome network differs"
  done
  grep -qx "  compress: $compress" results/chr9.provenance.yaml || fail "compress=$compress is not in the record"
  # Only the new network: none of another compression beside it.
  for chromosome in 9 22; do
    networks=$(cd results && echo chr$chromosome.weighted_ld.*)
    [ "$networks" = chr$chromosome.weighted_ld.txt.$compress ] || fail "compress=$compress left $networks"
  done
  if [ $compress = gz ] && /usr/bin/python3 -c 'import networkx' 2>/dev/null; then
    edges=$(/usr/bin/python3 -c 'import networkx as nx
print(nx.read_weighted_edgelist("results/chr9.weighted_ld.txt.gz", create_using=nx.DiGraph).number_of_edges())')
    [ "$edges" -gt 0 ] || fail "networkx read no edge from the .gz network"
  fi
done

# A results folder whose name starts with '-': no command reads it as an
# option, and nothing is written outside it.
run_workflow outdir=-results chromosomes=22 "regions=[]" pictures=false >dash.log 2>&1 ||
  fail "outdir=-results failed: $(tail -5 dash.log)"
cmp -- -results/chr22.weighted_ld.txt hand/chr22.weighted_ld.txt || fail "outdir=-results: the network differs"
[ -z "$(find / -maxdepth 1 -name ".plink_ld.*")" ] || fail "outdir=-results: PLINK ran in /"
rm -rf -- -results

# A part that fails: a weighted_ld that refuses the second part. The job
# fails, its log names the part; the rerun with the real program succeeds
# and leaves no part.
mkdir failing
cat >failing/weighted_ld <<EOF
#!/bin/sh
case \$PWD in */part-0002) echo "weighted_ld: chr9_LD_unweighted.txt:1: broken on purpose" >&2; exit 1 ;; esac
exec "$weighted_ld"
EOF
chmod +x failing/weighted_ld
if PATH=$work/failing:$PATH run_workflow chromosomes=9 >failing_part.log 2>&1; then
  fail "a failing part did not fail the workflow"
fi
grep -qx "part-0002: weighted_ld: chr9_LD_unweighted.txt:1: broken on purpose" results/logs/chr9.convert.log ||
  fail "the job's log does not name the failing part: $(cat results/logs/chr9.convert.log)"
[ ! -e results/chr9.weighted_ld.txt ] || fail "a failing part left a network"
run_workflow chromosomes=9 >after_failing_part.log 2>&1 || fail "the rerun after a failing part failed"
cmp results/chr9.weighted_ld.txt hand/chr9.weighted_ld.txt || fail "the rerun after a failing part differs"
[ ! -e results/work/chr9/parts ] || fail "the rerun left the parts: $(ls results/work/chr9/parts)"

# A new annotation with pictures=false and tracks=false: a chromosome and a
# region made again keep no picture, page or track of their earlier
# networks, and the records name none.
[ $tracks = false ] || [ -e results/chr22.bedpe.gz ] || fail "no track of chromosome 22 before tracks=false"
touch genes.gtf.gz
run_workflow pictures=false tracks=false chromosomes=22 "regions=[\"${regions[1]}\"]" >no_pictures.log 2>&1 ||
  fail "pictures=false tracks=false failed: $(tail -5 no_pictures.log)"
left=$(find results -name "chr22.*.png" -o -name "${names[1]}.*png" -o -name "${names[1]}.svg" \
  -o -name "${names[1]}.html" -o -name "chr22.weighted_ld.txt.*" -o -name "chr22.bedpe.gz*")
[ -z "$left" ] || fail "pictures=false tracks=false left $left"
! grep -l "png\|svg\|html\|track" results/chr22.provenance.yaml "results/regions/${names[1]}.provenance.yaml" ||
  fail "a record names a picture, a page or a track"

[ $failed = 0 ] || exit 1
echo "chromosome 9: $parts parts, $lines lines, $inside SNPs in genes; chromosome 22: one part; 3 regions, one of" \
  "$region_parts parts, equal to the steps by hand$([ $pictures = false ] || echo ", drawn, in the report")$(
  [ $tracks = false ] || echo "; the tracks equal weighted_ld_export's, read by tabix");" \
  "the rerun did nothing; 20 checks before work, threads and memory, compression, a failing part and no stale" \
  "result as expected"
