#!/usr/bin/env bash
# fuzz/run.sh [--no-build] SECONDS [TARGET...]: builds the fuzz preset and runs each target (all by
# default) for SECONDS, one after another, starting from seeds made by make_seeds and the regression
# cases kept in fuzz/regressions. Ends non-zero when any target finds a crash, a leak, a hang or a
# sanitizer report; the input that did it is left in build-fuzz/artifacts/.
# --no-build runs what build-fuzz/ holds: the test run builds it once and then runs one target per
# test side by side, which is safe because each target keeps its own corpus, artifacts and log.
set -euo pipefail
cd "$(dirname "$0")/.."

build=yes
if [ "${1:-}" = --no-build ]; then
    build=no
    shift
fi
seconds=${1:?usage: fuzz/run.sh [--no-build] SECONDS [TARGET...]}
shift
if [ $build = yes ] && ! log=$(cmake --workflow --preset fuzz 2>&1); then
    printf '%s\n' "$log" >&2
    exit 1
fi

if [ ! -x build-fuzz/bin/make_seeds ]; then
    echo "build-fuzz/ is not built; run without --no-build" >&2
    exit 2
fi
declare -A leak_check
while read -r name check; do leak_check[$name]=$check; done < <(build-fuzz/bin/make_seeds --list)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=("${!leak_check[@]}")
fi

status=0
for target in "${targets[@]}"; do
    [ -n "${leak_check[$target]:-}" ] || { echo "no fuzz target $target" >&2; exit 2; }
    corpus=build-fuzz/corpus/$target
    artifacts=$PWD/build-fuzz/artifacts/$target/
    mkdir -p "$corpus" "$artifacts" "fuzz/regressions/$target"
    build-fuzz/bin/make_seeds "$target" "$corpus"
    echo "== $target: $seconds seconds"
    if ! "build-fuzz/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -detect_leaks="${leak_check[$target]}" \
        -print_final_stats=1 -artifact_prefix="$artifacts" \
        "$corpus" "fuzz/regressions/$target" >"build-fuzz/$target.log" 2>&1; then
        echo "!! $target failed; its log is build-fuzz/$target.log"
        tail -n 40 "build-fuzz/$target.log"
        status=1
    else
        grep -E '^stat::number_of_executed_units' "build-fuzz/$target.log" || true
    fi
done
exit $status
