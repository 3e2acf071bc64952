#!/usr/bin/env bash
# A job's results, made under their own names in STAGE, put in place together
# once all of them are made; then the EARLIER files that are not among them
# removed: the same chromosome's or region's results of other settings.
#
#   put_in_place.sh STAGE RESULT... -- EARLIER...
#
# Until here the job has put none of its results in place, so that an
# interrupted job leaves none (and the same command runs it again), and the
# earlier files stay. Signals are held off while the results are renamed.
set -euo pipefail
stage=$1
shift
results=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  results+=("$1")
  shift
done
[ $# = 0 ] || shift
trap '' HUP INT TERM
for result in "${results[@]}"; do
  mv -- "$stage/$(basename -- "$result")" "$result"
done
for earlier in "$@"; do
  case " ${results[*]} " in
    *" $earlier "*) ;;
    *) rm -f -- "$earlier" ;;
  esac
done
rmdir -- "$stage"
