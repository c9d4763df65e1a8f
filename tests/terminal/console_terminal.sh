#!/usr/bin/env bash
# The console on a real terminal: keys become key codes, Ctrl-C ends at once with the terminal given
# back and the last screen left on it.
. "$(dirname "$0")/lib.sh" "$1"

start_pane "$(run_noting_terminal "$BIN/key_echo")"
sleep 0.3
tm send-keys a Up F1 Delete "é" Enter
wait_for_text "97 0 72 0 59 0 83 130 13"
tm send-keys C-c
expect_terminal_restored
[ "$(cat "$WORK/status")" = 130 ] || fail "exit status $(cat "$WORK/status"), not 130"
wait_for_text "^97 0 72 0 59 0 83 130 13$"
echo "console terminal test passed"
