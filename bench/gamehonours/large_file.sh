# What stars.sh and season.sh share, sourced after `set -euo pipefail` with `gamehonours` and
# `work` set: GAMEFILE.DAT of 32,767 games in $work, built from the sample games of make_samples
# (which sits beside gamehonours in the build), doubled with cat until it is large enough and cut
# at 32,767 records with truncate; and the timing helpers.
games=32767
record_size=19796
"$(dirname "$gamehonours")/make_samples" gamehonours "$work"
file=$work/GAMEFILE.DAT
while (($(stat -c %s "$file") < games * record_size)); do
    cat "$file" "$file" >"$work/double"
    mv "$work/double" "$file"
done
truncate -s $((games * record_size)) "$file"

run_cat() { cat "$file" >/dev/null; }
seconds_of() {
    local start=$EPOCHREALTIME
    "$@"
    echo "$start $EPOCHREALTIME" | awk '{ printf "%.6f\n", $2 - $1 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
