#!/usr/bin/env bash
# Times gamehonours --stars on every game of a GAMEFILE.DAT of 32,767 games (about 648 MB) in each
# output format, against cat of the same file, with the page cache warm; takes the peak resident
# memory of each. Each figure is printed against its reference: the time as a ratio to cat's
# (goal: at most 1.50), the memory as a ratio to 16 MB (goal: at most 1.00).
#
#   cmake --workflow --preset default        # a release build in build/
#   bench/gamehonours/stars.sh build/bin/gamehonours [RUNS]
#
# The file is built as large_file.sh says.
set -euo pipefail

gamehonours=$(realpath "${1:?usage: stars.sh path/to/gamehonours [runs]}")
runs=${2:-21}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/large_file.sh"

run_stars() { "$gamehonours" --stars "$file" --format "$1" >/dev/null; }
peak_kb() { /usr/bin/time -f %M "$gamehonours" --stars "$file" --format "$1" 2>&1 >/dev/null | tail -1; }

echo "runs: $runs pairs per format, GAMEFILE.DAT of $games games ($(stat -c %s "$file") bytes), warm cache"
run_cat
for format in text csv json; do
    # Every game has three stars, and the last one is there.
    stars=$("$gamehonours" --stars "$file" --format "$format" | grep -c '32767')
    ((stars == 3)) || { echo "--format $format did not rate game $games" >&2; exit 1; }
    : >"$work/pairs"
    for ((i = 0; i < runs; ++i)); do
        echo "$(seconds_of run_stars "$format") $(seconds_of run_cat)" >>"$work/pairs"
    done
    # The largest of a few runs: the peak may vary with how the threads are scheduled.
    peak=$(for i in 1 2 3 4 5; do peak_kb "$format"; done | sort -n | tail -1)
    echo "--stars --format $format:"
    echo "  gamehonours            median $(awk '{ print $1 }' "$work/pairs" | median) s"
    echo "  cat of the file        median $(awk '{ print $2 }' "$work/pairs" | median) s"
    echo "  time ratio             median $(awk '{ printf "%.3f\n", $1 / $2 }' "$work/pairs" | median) (goal: at most 1.50)"
    echo "  peak resident memory   $peak KB, largest of 5 runs"
    echo "  memory ratio           $(awk -v kb="$peak" 'BEGIN { printf "%.3f", kb / 16384 }') of 16 MB (goal: at most 1.00)"
done
