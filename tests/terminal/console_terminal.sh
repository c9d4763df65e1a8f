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

# A window smaller than 80x25 gets a notice of its size and the size needed, wrapped to its width,
# and keys typed there are dropped; the program keeps its state and draws again when the window is
# large enough.
tm kill-server
SOCKET="$SOCKET-small"
tm new-session -d -x 80 -y 25 -c "$WORK" "export TERM=tmux-256color; $BIN/key_echo; sleep 60"
sleep 0.3
tm send-keys w
wait_for_text "^119$"
tm resize-window -x 60 -y 20
wait_for_text "^This window is 60 columns by 20 rows\.$"
wait_for_text "^Please make it at least 80 columns by 25 rows\.$"
tm send-keys x
sleep 0.3
tm resize-window -x 30 -y 10
wait_for_text "^This window is 30 columns by$"
notice=$(tm capture-pane -p | sed '/^$/d')
[ "$notice" = "$(printf '%s\n' "This window is 30 columns by" "10 rows." \
    "Please make it at least 80" "columns by 25 rows.")" ] || fail "the notice at 30x10: $notice"
tm resize-window -x 80 -y 24
wait_for_text "^This window is 80 columns by 24 rows\.$"
wait_for_text "^Please make it at least 80 columns by 25 rows\.$"
tm resize-window -x 80 -y 25
wait_for_text "^119$"
tm send-keys y
wait_for_text "^119 121$"
echo "console terminal test passed"
