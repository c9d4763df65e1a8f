#!/usr/bin/env bash
# gamehonours on a real terminal: light blue text and the red and yellow star lines, on 256-colour
# and 8-colour terminals; the cursor shown where an answer is typed and hidden elsewhere; the
# closing question asked again on an empty answer field.
. "$(dirname "$0")/lib.sh" "$1"

# "1" when the pane shows the cursor, "0" when it hides it.
cursor_shown() { tm display-message -p '#{cursor_flag}'; }

# Waits until the pane shows the cursor (1) or hides it (0).
wait_for_cursor() {
    for _ in $(seq 30); do
        if [ "$(cursor_shown)" = "$1" ]; then return 0; fi
        sleep 0.1
    done
    fail "$2: the cursor is not $([ "$1" = 1 ] && echo shown || echo hidden)"
}

run_case() {
    local type=$1
    rm -rf "${WORK:?}"/*
    "$BIN/make_samples" gamehonours "$WORK"
    tm kill-server 2>/dev/null || true
    SOCKET="hockey-test-$$-gamehonours-$type-$RANDOM"
    start_pane "$BIN/gamehonours; echo \$? > status" "$type"
    wait_for_text "3 STARS UTILITY"
    # Light blue on black is terminal colour 12 ("c") on 0.
    expect_row_colours "3 STARS UTILITY" c 0 "$type: the title"
    wait_for_cursor 0 "$type: the title screen"

    tm send-keys x
    wait_for_text "gamefile (e.g. c:\\\\zova\\\\hockey\\\\199293)?$"
    wait_for_cursor 1 "$type: the directory prompt"
    tm send-keys nowhere Enter Enter
    wait_for_text "BAD PATH OR FILENAME DOES NOT EXIST"
    wait_for_cursor 0 "$type: the error screen"
    tm send-keys x
    wait_for_text "What is the directory of the saved"
    tm send-keys Enter Enter
    wait_for_text "WHICH GAME"
    wait_for_cursor 1 "$type: the game number prompt"
    tm send-keys 1 Enter
    wait_for_text "DO YOU WISH TO DO ANOTHER GAME"
    wait_for_cursor 1 "$type: the closing question"
    # Light red (12) and yellow (14) are terminal colours 9 and 11.
    expect_row_colours "^6:.*THE FIRST STAR IS:" c 0 "$type: a heading"
    expect_row_colours "^7:" b 0 "$type: the first star"
    expect_row_colours "^(10|13):" 9 0 "$type: the second and third stars"
    expect_row_colours "^2[23]:" c 0 "$type: the closing question"

    tm send-keys YES Enter
    sleep 0.3
    tm send-keys xy
    wait_for_text "AND FILE? xy$"
    tm send-keys BSpace BSpace n Enter
    expect_status "$type" 0
    echo "ok: $type"
}

for type in tmux-256color xterm linux; do
    run_case "$type"
done
echo "gamehonours terminal test passed"
