#!/usr/bin/env bash
# Times gamehonours from the file-name answer to page 1 of the game list, for a GAMEFILE.DAT of
# 32,767 games (about 648 MB), against cat of the same file, with the page cache warm; and takes
# its peak resident memory. Each figure is printed as a ratio against its reference: the time
# against cat's (goal: at most 0.50), the memory against 16 MB (goal: at most 1.00).
#
#   cmake --workflow --preset default        # a release build in build/
#   bench/gamehonours/run.sh build/bin/gamehonours [RUNS]
#
# The program runs in stream mode with the keys of the title, an empty directory answer (the
# current directory) and an empty file-name answer (GAMEFILE.DAT); it counts the file, reads the
# list, draws page 1 and ends when the keys run out at the game prompt. Everything before the
# file-name answer takes microseconds, so the whole run is the figure. The file is built from the
# sample games of make_samples, which sits beside gamehonours in the build.
set -euo pipefail

gamehonours=$(realpath "${1:?usage: run.sh path/to/gamehonours [runs]}")
make_samples=$(dirname "$gamehonours")/make_samples
runs=${2:-11}
games=32767
record_size=19796
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$make_samples" gamehonours "$work"
# Double the sample games until there are enough, then cut the file at 32,767 records.
while (($(stat -c %s "$work/GAMEFILE.DAT") < games * record_size)); do
    cat "$work/GAMEFILE.DAT" "$work/GAMEFILE.DAT" >"$work/double"
    mv "$work/double" "$work/GAMEFILE.DAT"
done
truncate -s $((games * record_size)) "$work/GAMEFILE.DAT"
printf 'x\n\n' >"$work/keys"

run_gamehonours() { (cd "$work" && "$gamehonours" <keys >screen 2>/dev/null) || true; }
run_cat() { cat "$work/GAMEFILE.DAT" >/dev/null; }
seconds_of() {
    local start=$EPOCHREALTIME
    "$@"
    echo "$start $EPOCHREALTIME" | awk '{ printf "%.6f\n", $2 - $1 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Warm the cache and check that the run really reaches page 1.
run_cat
run_gamehonours
grep -q '^ 1   ' "$work/screen" || { echo "gamehonours did not list the file" >&2; exit 1; }

: >"$work/pairs"
for ((i = 0; i < runs; ++i)); do
    echo "$(seconds_of run_gamehonours) $(seconds_of run_cat)" >>"$work/pairs"
done

peak_kb=$(cd "$work" && { /usr/bin/time -f %M "$gamehonours" <keys 2>&1 >/dev/null || true; } | tail -1)
cat_kb=$(/usr/bin/time -f %M cat "$work/GAMEFILE.DAT" 2>&1 >/dev/null | tail -1)

echo "runs: $runs pairs, GAMEFILE.DAT of $games games ($(stat -c %s "$work/GAMEFILE.DAT") bytes), warm cache"
echo "gamehonours to page 1  median $(awk '{ print $1 }' "$work/pairs" | median) s"
echo "cat of the file        median $(awk '{ print $2 }' "$work/pairs" | median) s"
echo "time ratio             median $(awk '{ printf "%.3f\n", $1 / $2 }' "$work/pairs" | median) (goal: at most 0.50)"
echo "peak resident memory   $peak_kb KB (cat: $cat_kb KB)"
echo "memory ratio           $(awk -v kb="$peak_kb" 'BEGIN { printf "%.3f", kb / 16384 }') of 16 MB (goal: at most 1.00)"
