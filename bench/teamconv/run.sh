#!/usr/bin/env bash
# Times teamconv converting a TEAM.DAT of 32,767 records (32,766 teams) into a new TEAMV3.DAT
# against reference.c, a plain C program that does the same reads, writes and flushes, and prints
# the median times and the median of the per-pair ratios. The goal is a ratio of at most 1.3. The
# two programs' TEAMV3.DAT must be the same bytes, before the timed runs and after them.
#
#   cmake --workflow --preset default        # a release build in build/
#   bench/teamconv/run.sh build/bin/teamconv [RUNS]
set -euo pipefail

teamconv=$(realpath "${1:?usage: run.sh path/to/teamconv [runs]}")
runs=${2:-11}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 -o "$work/reference" "$here/reference.c"

# The header says 32,767 (FF 7F) and the teams are random bytes.
mkdir "$work/a" "$work/b"
{
    printf '\377\177'
    head -c 572 /dev/zero
    head -c $((32766 * 574)) /dev/urandom
} >"$work/a/TEAM.DAT"
cp "$work/a/TEAM.DAT" "$work/b/TEAM.DAT"

# Wall seconds of one run, TEAMV3.DAT removed first so that each run creates it.
time_teamconv() {
    rm -f "$work/a/TEAMV3.DAT"
    local start=$EPOCHREALTIME
    (cd "$work/a" && printf a | "$teamconv" >/dev/null)
    echo "$start $EPOCHREALTIME" | awk '{ printf "%.6f\n", $2 - $1 }'
}
time_reference() {
    rm -f "$work/b/TEAMV3.DAT"
    local start=$EPOCHREALTIME
    (cd "$work/b" && "$work/reference")
    echo "$start $EPOCHREALTIME" | awk '{ printf "%.6f\n", $2 - $1 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

same_output() {
    cmp "$work/a/TEAMV3.DAT" "$work/b/TEAMV3.DAT" || {
        echo "run.sh: teamconv's TEAMV3.DAT differs from the reference's" >&2
        exit 1
    }
}

time_teamconv >/dev/null
time_reference >/dev/null
same_output

: >"$work/pairs"
for ((i = 0; i < runs; ++i)); do
    echo "$(time_teamconv) $(time_reference)" >>"$work/pairs"
done
same_output

echo "runs: $runs pairs, TEAM.DAT of 32767 records"
echo "teamconv  median $(awk '{ print $1 }' "$work/pairs" | median) s"
echo "reference median $(awk '{ print $2 }' "$work/pairs" | median) s"
echo "output    the same bytes as the reference's"
echo "ratio     median $(awk '{ printf "%.3f\n", $1 / $2 }' "$work/pairs" | median) (goal: at most 1.3)"
