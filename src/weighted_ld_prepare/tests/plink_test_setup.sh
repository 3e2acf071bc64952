# Sourced by the PLINK end-to-end scripts, with their two arguments and the
# tools they need:
#   source plink_test_setup.sh PREPARE_PROGRAM WEIGHTED_LD_PROGRAM TOOL...
# Sets prepare and weighted_ld to the programs' full paths, exits 77
# (skipped) with one line when a tool is not installed, and leaves the
# script in a temporary directory that is removed when it exits.
prepare=$(realpath "$1")
weighted_ld=$(realpath "$2")
shift 2
for tool in "$@"; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
