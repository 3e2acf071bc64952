#!/usr/bin/env bash
# Checks the installation and the Debian package, from the build in BUILD_DIR
# (default build):
#   1. cmake --install gives the programs (weighted_ld, weighted_ld_prepare,
#      weighted_ld_join), the Python commands with their
#      modules in share/weighted-ld, the manual pages, the README and
#      LICENSE, in share/doc/weighted-ld; the installed Python commands run;
#      every installed manual page renders, with no groff warning;
#   2. cpack builds the Debian package in build-package: its documentation
#      folder has the same name; its copyright file is machine-readable and
#      gives LICENSE's text as License: Expat, and names every library the
#      package depends on beyond the C and C++ runtime and Python 3; it
#      depends on python3 and recommends python3-matplotlib and
#      python3-networkx; its changelog's latest entry is this version;
#      lintian finds no error in it;
#   3. apt-get installs it (without its recommends, so that removing it
#      leaves the machine as it was); weighted_ld, run from PATH on the
#      example data, writes the expected output; where matplotlib and
#      networkx are installed, weighted_ld_plot and weighted_ld_export draw
#      and export that output; man finds the pages; the Snakemake workflow
#      runs from /usr/share/weighted-ld/workflow (where snakemake and
#      plink1.9 are installed), with a region, and with its pictures where
#      matplotlib is installed; apt-get removes it.
# Both install the workflow in share/weighted-ld/workflow.
# Run as root on a Debian machine (CI does); it installs and then removes
# the weighted-ld package. A weighted-ld package installed before the check
# is packed again with dpkg-repack first and put back at the end.
#
#   packaging/check.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
work=$(mktemp -d)
package_installed=no
earlier_package=
# Waiting for dpkg's lock, which another apt-get may hold for a while.
apt_quiet() { DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300 "$@" >/dev/null; }
cleanup() {
  if [ "$package_installed" = yes ]; then
    apt_quiet remove weighted-ld || true
  fi
  if [ -n "$earlier_package" ]; then
    apt_quiet install --allow-downgrades "$earlier_package" &&
      echo "the weighted-ld package installed before the check is back: $(dpkg-query -W weighted-ld)" ||
      echo "packaging/check.sh: could not put back $earlier_package" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "packaging/check.sh: $*" >&2; exit 1; }

if dpkg-query -W -f '${Status}' weighted-ld 2>/dev/null | grep -q "install ok installed"; then
  command -v dpkg-repack >/dev/null ||
    fail "weighted-ld $(dpkg-query -W -f '${Version}' weighted-ld) is installed: install dpkg-repack (apt-get install dpkg-repack), so that the check can put it back, or remove it"
  (cd "$work" && dpkg-repack weighted-ld >/dev/null)
  earlier_package=$(ls "$work"/weighted-ld_*.deb)
  echo "weighted-ld $(dpkg-query -W -f '${Version}' weighted-ld) is installed: packed as $(basename "$earlier_package"), put back at the end"
fi
# The workflow's files, as the source tree has them (its tests are not installed).
workflow_files=$(cd "$root/workflow" && find . -path ./tests -prune -o -name __pycache__ -prune -o -type f -printf '%P\n' | sort)

echo "-- cmake --install"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
docdir=share/doc/weighted-ld
python_commands="weighted_ld_plot weighted_ld_export"
modules=share/weighted-ld/weighted_ld_tools
for file in bin/weighted_ld bin/weighted_ld_prepare bin/weighted_ld_join bin/weighted_ld_plot bin/weighted_ld_export \
  share/man/man1/weighted_ld.1 share/man/man1/weighted_ld_join.1 share/man/man1/weighted_ld_plot.1 \
  share/man/man1/weighted_ld_export.1 \
  $modules/commands.py $modules/set_folder.py $modules/page_template.html $modules/page_script.js \
  $docdir/README.md $docdir/LICENSE; do
  [ -f "$work/prefix/$file" ] || fail "cmake --install did not install $file"
done
for program in weighted_ld weighted_ld_join $python_commands; do
  [ -x "$work/prefix/bin/$program" ] || fail "bin/$program is not executable"
done
for file in $workflow_files; do
  cmp -s "$work/prefix/share/weighted-ld/workflow/$file" "$root/workflow/$file" ||
    fail "cmake --install did not install workflow/$file as share/weighted-ld/workflow/$file"
done
cmp -s "$work/prefix/$docdir/LICENSE" "$root/LICENSE" || fail "the installed LICENSE differs from the source's"
(cd "$work/prefix" && find . -type f | sort)
for page in "$work"/prefix/share/man/man1/*.1; do
  warnings=$(groff -ww -z -man "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff warns on $(basename "$page"): $warnings"
  man -l "$page" 2>&1 | grep -q '^NAME' || fail "man -l does not render $(basename "$page")"
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
grep -q "^\.TH .*\"weighted_ld $version\"" "$work/prefix/share/man/man1/weighted_ld.1" ||
  fail "the manual page does not carry version $version"
echo "manual pages render; groff -ww: no warnings; version $version"
# The installed launchers find their modules from bin/, under any prefix.
for program in $python_commands; do
  [ "$("$work/prefix/bin/$program" --version)" = "$program $version" ] ||
    fail "the installed $program does not print '$program $version'"
done
[ -z "$(find "$work/prefix" -name __pycache__)" ] || fail "the Python commands left __pycache__ in the installation"
echo "installed Python commands run: --version prints $version"

echo "-- cpack -G DEB"
cmake -S "$root" -B "$root/build-package" -DCMAKE_BUILD_TYPE=Release -DWEIGHTED_LD_TESTS=OFF >/dev/null
cmake --build "$root/build-package" -j2 >/dev/null
rm -f "$root"/build-package/*.deb
(cd "$root/build-package" && cpack -G DEB >/dev/null)
deb=$(ls "$root"/build-package/*.deb)
echo "$(basename "$deb")"
dpkg-deb --field "$deb" Package Version Section Depends
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package does not carry version $version"
# Read whole before grep -q looks at them: with pipefail, a grep -q that
# quits early would fail the pipeline.
contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 }')
echo "$contents"
description=$(dpkg-deb --field "$deb" Description)
grep -q "one chromosome" <<<"$description" || fail "the package description does not say 'one chromosome'"
grep -q "weighted_ld_prepare" <<<"$description" || fail "the package description does not name weighted_ld_prepare"
! grep -q "chromosome 9" <<<"$description" || fail "the package description says 'chromosome 9'"
dpkg-deb --field "$deb" Depends | tr ',' '\n' | grep -qx " *python3" || fail "the package does not depend on python3"
[ "$(dpkg-deb --field "$deb" Recommends)" = "python3-matplotlib, python3-networkx" ] ||
  fail "the package does not recommend python3-matplotlib and python3-networkx"
for file in ./usr/bin/weighted_ld_join ./usr/bin/weighted_ld_plot ./usr/bin/weighted_ld_export \
  ./usr/share/weighted-ld/weighted_ld_tools/commands.py; do
  grep -qx "$file" <<<"$contents" || fail "the package does not hold $file"
done
! grep -q "__pycache__\|\.pyc$" <<<"$contents" || fail "the package holds compiled Python files"

echo "-- licence, copyright file, changelog"
grep -qx "\./usr/$docdir/README.md" <<<"$contents" ||
  fail "the package's documentation folder is not /usr/$docdir, as in cmake --install"
for file in $workflow_files; do
  grep -qx "\./usr/share/weighted-ld/workflow/$file" <<<"$contents" ||
    fail "the package has no /usr/share/weighted-ld/workflow/$file"
done
dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$work" "./usr/$docdir/copyright" "./usr/$docdir/changelog.gz"
copyright=$work/usr/$docdir/copyright
[ "$(head -1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file is not in Debian's machine-readable format"
grep -qx "License: Expat" "$copyright" || fail "the copyright file has no 'License: Expat'"
# The licence paragraph of the copyright file, unindented, is LICENSE's text
# from its permission notice on.
diff <(awk '/^License: Expat$/ { n++ } n == 2 && !/^License:/ { if (!/^ /) exit; sub(/^ /, ""); if ($0 == ".") $0 = ""; print }' "$copyright")   <(sed -n '/^Permission is hereby granted/,$p' "$root/LICENSE") >/dev/null ||
  fail "the copyright file's Expat text differs from LICENSE"
grep -q "Copyright (c) 2026 the weighted_ld authors" "$root/LICENSE" || fail "LICENSE names no copyright holder"
# Every library the package depends on, beyond the C and C++ runtime, is
# named (zlib1g as zlib, libzstd1 as libzstd).
# python3 is the Python commands' interpreter, not a library they hold.
for dependency in $(dpkg-deb --field "$deb" Depends | tr ',' '\n' | awk '{ print $1 }'); do
  case $dependency in libc6 | libgcc-s1 | libstdc++6 | python3) continue ;; esac
  library=$(sed -E 's/[0-9]+g?$//' <<<"$dependency")
  grep -qw "$library" "$copyright" || fail "the copyright file does not name $library, which the package depends on"
done
gunzip -c "$work/usr/$docdir/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
  fail "the changelog's latest entry is not version $version"
for program in weighted_ld weighted_ld_prepare; do
  grep -qw "$program" "$work/changelog" || fail "the changelog does not mention $program"
done
echo "LICENSE installed; copyright: machine-readable, License: Expat, LICENSE's text; changelog: $version first; docdir /usr/$docdir"

echo "-- lintian"
# It finds no error or warning. Of its informational tags (lintian -I), the
# build keeps hardening-no-bindnow, hardening-no-fortify-functions and
# binary-has-unneeded-section: the package is built with the project's own
# flags, not Debian's dpkg-buildflags. "running with root privileges is not
# recommended!" is lintian's notice about the user, not a finding.
lintian --fail-on error "$deb" || fail "lintian finds errors in $(basename "$deb")"
echo "lintian: no errors"

echo "-- apt-get install, run from PATH, man, apt-get remove"
# Minimal Debian images tell dpkg to leave manual pages out; let ours in.
apt_quiet install --no-install-recommends -o "Dpkg::Options::=--path-include=/usr/share/man/man1/weighted_ld*" "$deb"
package_installed=yes
[ "$(command -v weighted_ld)" = /usr/bin/weighted_ld ] || fail "weighted_ld is not on PATH as /usr/bin/weighted_ld"
for file in chr9_raw_processed.txt chr9_gene_processed.txt chr9_LD_unweighted.txt; do
  cp "$root/examples/$file" "$work/"
done
(cd "$work" && weighted_ld) || fail "weighted_ld failed on the example data"
cmp "$work/chr9_LD_processed.txt" "$root/examples/chr9_LD_processed.expected.txt" ||
  fail "weighted_ld from the package writes other output than expected"
echo "weighted_ld from PATH: example output as expected"
for program in weighted_ld weighted_ld_prepare weighted_ld_join $python_commands; do
  [ "$($program --version)" = "$program $version" ] || fail "$program --version does not print '$program $version'"
  help=$($program --help)
  grep -q "^usage: $program" <<<"$help" || fail "$program --help prints no usage line"
done
echo "installed programs: --version prints $version, --help the usage"
if /usr/bin/python3 -c "import matplotlib, networkx" 2>/dev/null; then
  weighted_ld_plot "$work" -o "$work/locus.png" || fail "weighted_ld_plot failed on the example data"
  weighted_ld_export "$work" -o "$work/network.gexf" || fail "weighted_ld_export failed on the example data"
  [ "$(head -c 4 "$work/locus.png" | od -An -c | tr -d ' ')" = '211PNG' ] || fail "weighted_ld_plot wrote no PNG"
  weighted_ld_plot "$work" -o "$work/locus.html" || fail "weighted_ld_plot failed to write a page of the example data"
  grep -q 'id="ld-data"' "$work/locus.html" || fail "weighted_ld_plot wrote no page"
  grep -q '<gexf' "$work/network.gexf" || fail "weighted_ld_export wrote no GEXF"
  echo "weighted_ld_plot and weighted_ld_export from PATH: the example output drawn and exported"
else
  echo "weighted_ld_plot and weighted_ld_export not run: python3-matplotlib or python3-networkx is not installed"
fi
[ -z "$(find /usr/share/weighted-ld -name __pycache__)" ] || fail "the Python commands left __pycache__ in /usr/share/weighted-ld"
for page in weighted_ld weighted_ld_prepare weighted_ld_join $python_commands; do
  man -w $page || fail "man does not find $page"
  man -P cat $page 2>/dev/null | grep -q '^NAME' || fail "man $page does not render"
done
if command -v snakemake >/dev/null && command -v plink1.9 >/dev/null; then
  workflow=/usr/share/weighted-ld/workflow
  # A region and the pictures where matplotlib is installed.
  pictures=$(/usr/bin/python3 -c "import matplotlib" 2>/dev/null && echo true || echo false)
  (cd "$work" && mkdir study && cd study && source "$root/workflow/tests/simulated_study.sh" &&
    snakemake --snakefile $workflow/Snakefile --cores 2 \
      --config plink=study genes=genes.gtf.gz chromosomes=22 ld_window_kb=10 ld_window_r2=0 "regions=[GENE45]" \
      pictures=$pictures >workflow.log 2>&1) ||
    fail "the installed workflow failed: $(tail -20 "$work/study/workflow.log"; find "$work/study/results/logs" -type f -exec cat {} +)"
  for result in chr22.weighted_ld.txt regions/GENE45.weighted_ld.txt regions/GENE45.graphml \
    $([ $pictures = false ] || echo chr22.overview.png regions/GENE45.png); do
    [ -s "$work/study/results/$result" ] || fail "the installed workflow wrote no $result"
  done
  [ -z "$(find $workflow -newer "$work/study/study.bed" -print -quit)" ] ||
    fail "running the installed workflow wrote into $workflow: $(find $workflow -newer "$work/study/study.bed")"
  echo "the workflow from $workflow runs and writes chr22's network and a region's$([ $pictures = false ] ||
    echo ", with pictures"), nothing into its folder"
else
  echo "skipped: running the installed workflow needs snakemake and plink1.9"
fi
apt_quiet remove weighted-ld
package_installed=no
[ ! -e /usr/bin/weighted_ld ] || fail "apt-get remove left /usr/bin/weighted_ld"
echo "package installed, checked and removed"
