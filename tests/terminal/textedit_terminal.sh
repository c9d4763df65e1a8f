#!/usr/bin/env bash
# textedit on a real terminal: the menu's box in Unicode, an extended key, Ctrl-C ending at once
# with the terminal given back, no XTRATEXT.DAT written and the last screen left on the terminal.
. "$(dirname "$0")/lib.sh" "$1"

"$BIN/make_samples" textedit "$WORK"
start_pane "$(run_noting_terminal "$BIN/textedit")"
wait_for_text "^                    ┌──────────────────────────────────────┐$"
wait_for_text "^                    │           ZOVA Pro Hockey            │$"
wait_for_text "^                    └──────────────────────────────────────┘$"

tm send-keys Down
sleep 0.3
wait_for_text "Press the letter of your choice:"
tm send-keys 1
wait_for_text "Choose which text you would like to change:"
tm send-keys Enter
wait_for_text "Press the letter of your choice:"

tm send-keys C-c
expect_terminal_restored
[ "$(cat "$WORK/status")" = 130 ] || fail "exit status $(cat "$WORK/status"), not 130"
[ ! -e "$WORK/XTRATEXT.DAT" ] || fail "Ctrl-C wrote XTRATEXT.DAT"
wait_for_text "^                       1. Goals Scored$"
echo "textedit terminal test passed"
