# Sourced by the benchmark scripts that run the workflow on one simulated
# study: workflow_study FOLDER SIMULATE_OPTION... builds the converters in
# build-bench/ and puts them first on PATH, then works in
# bench/data/FOLDER/, where bench/simulate_study.py writes study.bed, .bim,
# .fam and genes.gtf.gz with those options unless they are there. Needs root,
# the source folder.
workflow_study() {
  local build=$root/build-bench folder=$root/bench/data/$1
  shift
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j2 --target weighted_ld weighted_ld_prepare weighted_ld_join >/dev/null
  export PATH=$build:$PATH
  mkdir -p "$folder"
  cd "$folder"
  [ -s study.bed ] || /usr/bin/python3 "$root/bench/simulate_study.py" "$@" --out study --genes genes.gtf.gz
}
