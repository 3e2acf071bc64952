# Sourced by the benchmark scripts: timed NAME COMMAND... runs the command
# (its output discarded) under /usr/bin/time and adds a line of its wall and
# CPU seconds (user and system) and peak RSS in MB to times.NAME; a failure
# stops the script.
timed() {
  local name=$1
  shift
  /usr/bin/time -o .time -f "%e %U %S %M" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  awk '{printf "%.2f %.2f %.0f\n", $1, $2 + $3, $4 / 1024}' .time >>"times.$name"
}
