#!/usr/bin/env bash
# Times gamehonours --season and --ratings of every game on a GAMEFILE.DAT of 32,767 games (about
# 648 MB) in each output format (HTML too), against cat of the same file, with the page cache warm, and takes
# the peak resident memory of every report (--list, --stars, --ratings, --season) in every format.
# Each figure is printed against its reference: the time as a ratio to cat's (goal: --season at
# most 1.50, --ratings at most 3.00), the memory as a ratio to 16 MB (goal: at most 1.00).
#
#   cmake --workflow --preset default        # a release build in build/
#   bench/gamehonours/season.sh build/bin/gamehonours [RUNS]
#
# The file is built as large_file.sh says.
set -euo pipefail

gamehonours=$(realpath "${1:?usage: season.sh path/to/gamehonours [runs]}")
runs=${2:-21}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/large_file.sh"

run_report() { "$gamehonours" "$1" "$file" --format "$2" >/dev/null; }
peak_kb() { /usr/bin/time -f %M "$gamehonours" "$1" "$file" --format "$2" 2>&1 >/dev/null | tail -1; }

echo "runs: $runs pairs per report and format, GAMEFILE.DAT of $games games ($(stat -c %s "$file") bytes), warm cache"
run_cat
# The last game is there in every report.
"$gamehonours" --ratings "$file" --format csv | tail -1 | grep -q '^32767,' \
    || { echo "--ratings did not rate game $games" >&2; exit 1; }
for report in --season --ratings; do
    goal=$([ $report = --season ] && echo 1.50 || echo 3.00)
    for format in text csv json html; do
        : >"$work/pairs"
        for ((i = 0; i < runs; ++i)); do
            echo "$(seconds_of run_report $report "$format") $(seconds_of run_cat)" >>"$work/pairs"
        done
        echo "$report --format $format:"
        echo "  gamehonours            median $(awk '{ print $1 }' "$work/pairs" | median) s"
        echo "  cat of the file        median $(awk '{ print $2 }' "$work/pairs" | median) s"
        echo "  time ratio             median $(awk '{ printf "%.3f\n", $1 / $2 }' "$work/pairs" | median) (goal: at most $goal)"
    done
done
echo "peak resident memory, largest of 5 runs (goal: at most 1.00 of 16 MB):"
for report in --list --stars --ratings --season; do
    for format in text csv json html; do
        # The largest of a few runs: the peak may vary with how the threads are scheduled.
        peak=$(for i in 1 2 3 4 5; do peak_kb $report "$format"; done | sort -n | tail -1)
        printf '  %-10s %-5s %6s KB  %s of 16 MB\n' "$report" "$format" "$peak" \
            "$(awk -v kb="$peak" 'BEGIN { printf "%.3f", kb / 16384 }')"
    done
done
