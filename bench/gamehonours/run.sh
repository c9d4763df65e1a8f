#!/usr/bin/env bash
# Times gamehonours from the file-name answer to page 1 of the game list, for a GAMEFILE.DAT of
# 32,767 games (about 648 MB), against cat of the same file: with the page cache warm, then on 2
# cores and on 1 (taskset for both), then with the file's pages dropped from the cache before each
# run (for cat too), and on 2 cores and on 1 once more with the file read back from the disk;
# takes its peak resident memory; and lists a 99 MB file in a 120,000 KB address space. Each
# figure is printed against its reference: the time as a ratio to cat's (goals: at most 0.25 warm,
# 0.50 on 2 cores, 1.00 on 1 core, 1.00 cold, and the same on 2 cores and on 1 for the file read
# back), the memory as a ratio to 16 MB (goal: at most 1.00). On 2 cores and on 1 it also times,
# beside each run, the least that any reading of the list's bytes costs there (least_reading.c).
#
#   cmake --workflow --preset default        # a release build in build/
#   bench/gamehonours/run.sh build/bin/gamehonours [RUNS]
#
# How a file sits in the page cache changes what reading it costs, so the large file is measured
# twice: copied (made by doubling a file with cat and cutting it with truncate, which leaves it in
# large pieces) and written one record at a time, as the game writes it (small pieces). The two
# hold the same bytes.
#
# The program runs in stream mode with the keys of the title, an empty directory answer (the
# current directory) and an empty file-name answer (GAMEFILE.DAT); it counts the file, reads the
# list, draws page 1 and ends when the keys run out at the game prompt. Everything before the
# file-name answer takes microseconds, so the whole run is the figure. The files are built from
# the sample games of make_samples, which sits beside gamehonours in the build.
set -euo pipefail

gamehonours=$(realpath "${1:?usage: run.sh path/to/gamehonours [runs]}")
make_samples=$(dirname "$gamehonours")/make_samples
here=$(cd "$(dirname "$0")" && pwd)
runs=${2:-21}
games=32767
limited_games=5000 # 99 MB
address_space_kb=120000
record_size=19796
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/copied" "$work/records" "$work/limited"
"$make_samples" gamehonours "$work/copied"
copied=$work/copied/GAMEFILE.DAT
# Double the sample games until there are enough, then cut the file at 32,767 records.
while (($(stat -c %s "$copied") < games * record_size)); do
    cat "$copied" "$copied" >"$work/double"
    mv "$work/double" "$copied"
done
truncate -s $((games * record_size)) "$copied"
dd if="$copied" of="$work/records/GAMEFILE.DAT" bs=$record_size status=none
head -c $((limited_games * record_size)) "$copied" >"$work/limited/GAMEFILE.DAT"
printf 'x\n\n' >"$work/keys"
# Let the writing back of the new files finish before anything is timed.
sync "$copied" "$work/records/GAMEFILE.DAT" "$work/limited/GAMEFILE.DAT"

# Both run in the folder of the file measured: one run on GAMEFILE.DAT, its last screen in screen.
# Each runs after the command in `pin` (taskset, or nothing), and drops the file's pages from the
# cache first, untimed, when `cold` is 1.
pin=()
cold=0
run_gamehonours() { "${pin[@]}" "$gamehonours" <"$work/keys" >screen 2>/dev/null || true; }
run_cat() { "${pin[@]}" cat GAMEFILE.DAT >/dev/null; }
seconds_of() {
    local start=$EPOCHREALTIME
    "$@"
    echo "$start $EPOCHREALTIME" | awk '{ printf "%.6f\n", $2 - $1 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# A run reaches page 1 when game 1 is listed; the damaged-file screen lists nothing.
listed() { grep -q '^ 1   ' screen && ! grep -q 'DAMAGED FILE' screen; }
# Drops the file's pages from the page cache (posix_fadvise POSIX_FADV_DONTNEED); it was synced.
drop_pages() { dd if=GAMEFILE.DAT iflag=nocache count=0 status=none; }
timed() {
    ((cold)) && drop_pages
    seconds_of "$@"
}
time_pairs() {
    : >"$work/pairs"
    for ((i = 0; i < runs; ++i)); do
        echo "$(timed run_gamehonours) $(timed run_cat)" >>"$work/pairs"
    done
}
print_times() {
    echo "  gamehonours to page 1  median $(awk '{ print $1 }' "$work/pairs" | median) s"
    echo "  cat of the file        median $(awk '{ print $2 }' "$work/pairs" | median) s"
    echo "  time ratio             median $(awk '{ printf "%.3f\n", $1 / $2 }' "$work/pairs" | median) (goal: at most $1)"
}
peak_kb() { { /usr/bin/time -f %M "$gamehonours" <"$work/keys" 2>&1 >/dev/null || true; } | tail -1; }

echo "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "runs: $runs pairs per file, GAMEFILE.DAT of $games games ($(stat -c %s "$copied") bytes), warm cache"
for kind in copied records; do
    cd "$work/$kind"
    # Warm the cache and check that the run really reaches page 1.
    run_cat
    run_gamehonours
    listed || { echo "gamehonours did not list the $kind file" >&2; exit 1; }
    time_pairs
    # The largest of a few runs: the peak may vary with how the threads are scheduled.
    peak=$(for i in 1 2 3 4 5; do peak_kb; done | sort -n | tail -1)
    echo "$kind file:"
    print_times 0.25
    echo "  peak resident memory   $peak KB, largest of 5 runs"
    echo "  memory ratio           $(awk -v kb="$peak" 'BEGIN { printf "%.3f", kb / 16384 }') of 16 MB (goal: at most 1.00)"
done

# On few cores: gamehonours and cat both pinned. The copied file is still warm. Beside each run of
# gamehonours, the least that any reading of the list's bytes costs there (least_reading.c: a thread
# a core, mapped and read), against the same run of cat: a gamehonours line that is no more than
# these is as fast as this system lets a list be, whatever its goal.
cc -O2 -pthread -o "$work/least_reading" "$here/least_reading.c"
run_least() { "${pin[@]}" "$work/least_reading" GAMEFILE.DAT "$threads" "$1" >/dev/null; }
cd "$work/copied"
for cores in 0-1 0; do
    pin=(taskset -c "$cores")
    threads=$([[ $cores == 0 ]] && echo 1 || echo 2)
    run_gamehonours
    listed || { echo "gamehonours did not list the copied file on cores $cores" >&2; exit 1; }
    : >"$work/pairs"
    : >"$work/least"
    for ((i = 0; i < runs; ++i)); do
        times="$(seconds_of run_gamehonours) $(seconds_of run_least map) $(seconds_of run_least read)"
        echo "$times $(seconds_of run_cat)" | tee -a "$work/least" | awk '{ print $1, $4 }' >>"$work/pairs"
    done
    echo "copied file, both on cores $cores:"
    [[ $cores == 0 ]] && print_times 1.00 || print_times 0.50
    echo "  least reading, mapped  median $(awk '{ printf "%.3f\n", $2 / $4 }' "$work/least" | median) of cat"
    echo "  least reading, read    median $(awk '{ printf "%.3f\n", $3 / $4 }' "$work/least" | median) of cat"
done
pin=()

# Cold: the file's pages dropped before each run of either.
cold=1
time_pairs
cold=0
echo "copied file, its pages dropped from the cache before each run:"
print_times 1.00
drop_pages
run_gamehonours
listed || { echo "gamehonours did not list the copied file from a cold cache" >&2; exit 1; }

# The copied file read back from the disk by cat, as a file is after it was read rather than
# written (its pages in memory in larger pieces), on 2 cores and on 1: beside the lines above, for
# the mapping that the list chooses there.
drop_pages
run_cat
for cores in 0-1 0; do
    pin=(taskset -c "$cores")
    time_pairs
    echo "copied file read back from the disk, both on cores $cores:"
    [[ $cores == 0 ]] && print_times 1.00 || print_times 0.50
done
pin=()

# A 99 MB file does not fit in this address space beside the program, and the stacks of all the
# reader threads may not fit either; what does fit can change from run to run, hence ten runs.
cd "$work/limited"
listed_runs=0 damaged_runs=0
for ((i = 0; i < 10; ++i)); do
    (ulimit -v $address_space_kb && run_gamehonours)
    if listed; then
        listed_runs=$((listed_runs + 1))
    elif grep -q 'DAMAGED FILE' screen; then
        damaged_runs=$((damaged_runs + 1))
    fi
done
echo "GAMEFILE.DAT of $limited_games games ($(stat -c %s GAMEFILE.DAT) bytes) under ulimit -v $address_space_kb:"
echo "  lists page 1 in $listed_runs of 10 runs, DAMAGED FILE OR BAD FILE READ in $damaged_runs (goal: 10 of 10 list page 1)"
