#!/usr/bin/env bash
# textedit on a real terminal draws the menu, the chooser and the editor in the colours of
# LEAGUE.DAT: the sample file names 15 (bright white) on 1 (blue). On a 256-colour terminal, and
# on the 8-colour ones (xterm, the Linux console, screen: 64 colour pairs), where bright white is
# bold white.
. "$(dirname "$0")/lib.sh" "$1"

# Every cell of the pane stands on blue (terminal colour 4) and every character is bright white.
expect_league_colours() {
    expect_row_colours "." f 4 "$1"
}

run_case() {
    local type=$1
    rm -rf "${WORK:?}"/*
    "$BIN/make_samples" textedit "$WORK"
    tm kill-server 2>/dev/null || true
    SOCKET="hockey-test-$$-colours-$type-$RANDOM"
    start_pane "$BIN/textedit; echo \$? > status" "$type"
    wait_for_text "Press the letter of your choice:"
    expect_league_colours "$type: the menu"

    tm send-keys 1
    wait_for_text "Choose which text you would like to change:"
    wait_for_text "Enter number, or 0 when done:"
    expect_league_colours "$type: the chooser"

    tm send-keys 8 6 Enter
    # The bottom row, mode and keys, is in those colours too.
    wait_for_text "^OVERWRITE   Esc: keep   F2: game's text$"
    expect_league_colours "$type: the editor"

    tm send-keys Escape
    wait_for_text "Enter number, or 0 when done:"
    tm send-keys 0 Enter
    wait_for_text "Press the letter of your choice:"
    tm send-keys 0
    expect_status "$type" 0
    [ -s "$WORK/XTRATEXT.DAT" ] || fail "$type: no XTRATEXT.DAT was written"
    echo "ok: $type"
}

for type in tmux-256color xterm-256color xterm linux screen; do
    run_case "$type"
done
echo "textedit colours test passed"
