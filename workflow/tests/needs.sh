# Sourced by the workflow's tests: needs PROGRAM... exits 77 (skipped), with
# a line naming the first program that is not installed.
needs() {
  local program
  for program in "$@"; do
    if ! command -v "$program" >/dev/null; then
      echo "skipped: $program is not installed"
      exit 77
    fi
  done
}
