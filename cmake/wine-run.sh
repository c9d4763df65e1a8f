#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM [ARGUMENT...]: runs a Windows program of the build under wine, for
# CTest: in the wine prefix of the build, quietly and without the prefix's offer to install
# components. The first program to run makes the prefix (under a lock, so that tests started side
# by side do not race to make it) and starts its server persistent; ./test-windows does both
# before the tests.
set -e
export WINEPREFIX=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            wineserver -p </dev/null >/dev/null 2>&1 || true
            wineboot --init </dev/null >/dev/null 2>&1 || true
        fi
    ) 9>"$WINEPREFIX.lock"
fi
exec wine "$@"
