#!/usr/bin/env bash
# textedit.exe under wine, full-screen on wine's console in a real terminal (tmux, 80x25): the
# menu's box in Unicode and in the colours of LEAGUE.DAT, an arrow key that moves the editor's
# cursor and types nothing, the menu's way out (0) saving with exit status 0; Ctrl-C ending at
# once with 130 and nothing written; and --export showing its text as characters.
#
# Usage: textedit_wine_terminal.sh TEXTEDIT_EXE SAMPLES_DIR [WINE_PREFIX]
# SAMPLES_DIR holds textedit's sample files (make_samples textedit SAMPLES_DIR); each case runs in a
# fresh copy of them. Without WINE_PREFIX wine uses the prefix of the environment.
#
# Give it a prefix of its own, not the one where other tests run with a persistent server: wine's
# console in a terminal has been seen to get no keys at all from a server that had outlived its
# desktop process, while a server started for the test (and ended with it) always delivers them.
if [ $# -lt 2 ] || [ $# -gt 3 ] || [ ! -f "$1" ] || [ ! -d "$2" ]; then
    echo "usage: $0 TEXTEDIT_EXE SAMPLES_DIR [WINE_PREFIX]" >&2
    exit 2
fi
EXE="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
SAMPLES=$(cd "$2" && pwd)
[ -s "$SAMPLES/LEAGUE.DAT" ] || { echo "$0: no LEAGUE.DAT in $SAMPLES" >&2; exit 2; }
if [ $# -eq 3 ]; then
    mkdir -p "$3"
    WINEPREFIX=$(cd "$3" && pwd)
    export WINEPREFIX
fi
export WINEDEBUG=${WINEDEBUG:--all}
# A fresh prefix offers to install components it lacks; the console programs need none of them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# shellcheck source=../terminal/lib.sh
. "$(dirname "$0")/../terminal/lib.sh" "$(dirname "$EXE")"

# Wine starts slowly the first time, when it makes its prefix.
WINE_START_SECONDS=90

# The program keeps running when its terminal goes away under wine, so it is ended by hand.
stop_program() {
    local pid
    pid=$(cat "$WORK/pid" 2>/dev/null) || return 0
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
}

finish() {
    stop_program
    cleanup
    wineserver -k </dev/null >/dev/null 2>&1 || true
}
trap finish EXIT

# Waits up to the seconds given until the pane shows text matching a grep pattern.
wait_for_text_within() {
    local seconds=$1 pattern=$2
    for _ in $(seq $((seconds * 10))); do
        if tm capture-pane -p | grep -q -- "$pattern"; then return 0; fi
        sleep 0.1
    done
    fail "the pane never showed: $pattern"
}

# Waits (up to 5 seconds) until the pane's cursor stands at a column and row, counted from 0.
wait_for_cursor() {
    local at=
    for _ in $(seq 50); do
        at=$(tm display-message -p '#{cursor_x},#{cursor_y}')
        if [ "$at" = "$1,$2" ]; then return 0; fi
        sleep 0.1
    done
    fail "the cursor is at $at, not $1,$2"
}

# Starts textedit.exe with the arguments given in a fresh tmux server, in a work folder holding
# a fresh copy of the samples: run_textedit NAME ARGUMENT... The pane notes the program's process
# and its exit status.
run_textedit() {
    stop_program
    tm kill-server 2>/dev/null || true
    SOCKET="hockey-wine-test-$$-$1-$RANDOM"
    shift
    rm -rf "${WORK:?}"/*
    cp "$SAMPLES"/* "$WORK"/
    local command
    command=$(printf '%q ' "$EXE" "$@")
    start_pane "sh -c 'echo \$\$ > pid; exec wine \"\$@\"' sh $command; echo \$? > status"
}

# The same without arguments, waiting for the menu.
start_textedit() {
    run_textedit "$1"
    wait_for_text_within "$WINE_START_SECONDS" "Press the letter of your choice:"
}

# The menu's box, its colours, an arrow key in the editor, and the way out.
start_textedit save
wait_for_text "^                    ┌──────────────────────────────────────┐$"
wait_for_text "^                    │           ZOVA Pro Hockey            │$"
wait_for_text "^                    │          Text Editing Menu           │$"
wait_for_text "^                    └──────────────────────────────────────┘$"
# LEAGUE.DAT names 15 (bright white) on 1 (blue): every cell of the pane.
expect_row_colours "." f 4 "the menu"

tm send-keys 2
wait_for_text "Choose which text you would like to change:"
tm send-keys 6 6 2 Enter
wait_for_text "^OVERWRITE   Esc: keep   F2: game's text$"
wait_for_text "^<dld> lines up <pwp> with a big hit!$"
wait_for_cursor 0 2
tm send-keys Right
wait_for_cursor 1 2
tm send-keys Z
wait_for_text "^<Zld> lines up <pwp> with a big hit!$"
tm send-keys Escape
wait_for_text "662\. hit .*<Zld> lines up"
tm send-keys 0 Enter
wait_for_text "Press the letter of your choice:"
tm send-keys 0
expect_status "the way out" 0
[ -s "$WORK/XTRATEXT.DAT" ] || fail "the way out wrote no XTRATEXT.DAT"
grep -q "<Zld> lines up <pwp> with a big hit!" "$WORK/XTRATEXT.DAT" ||
    fail "XTRATEXT.DAT lacks the edit"
echo "ok: menu, colours, arrow key, way out"

# Down and Alt+X mean nothing at the menu; Ctrl-C ends the program without saving.
start_textedit interrupt
tm send-keys Down
tm send-keys M-x
sleep 0.5
[ ! -e "$WORK/status" ] || fail "Down or Alt+X left the menu"
wait_for_text "Press the letter of your choice:"
tm send-keys C-c
expect_status "Ctrl-C" 130
[ ! -e "$WORK/XTRATEXT.DAT" ] || fail "Ctrl-C wrote XTRATEXT.DAT"
echo "ok: Ctrl-C"

# --export to the console writes characters, not the bytes of their UTF-8 in the console's code
# page: a sample text holds U+25CB.
run_textedit export --export
wait_for_text_within "$WINE_START_SECONDS" "^1014 game$"
expect_status "--export" 0
wait_for_text "^# game: \"Both players trade punches○- call it a draw.\"$"
echo "ok: --export to the console"
echo "textedit wine terminal test passed"
