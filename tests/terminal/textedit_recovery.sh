#!/usr/bin/env bash
# textedit losing its terminal with an edit pending: the texts go to XTRATEXT.SAV, and
# XTRATEXT.DAT is not written. Once with the terminal itself gone (the tmux server killed), once
# with SIGHUP while the text is still open in the editor.
. "$(dirname "$0")/lib.sh" "$1"

run_case() {
    local how=$1
    rm -rf "${WORK:?}"/*
    "$BIN/make_samples" textedit "$WORK"
    tm kill-server 2>/dev/null || true
    SOCKET="hockey-test-$$-recovery-$how-$RANDOM"
    start_pane "sh -c 'echo \$\$ > pid; exec $BIN/textedit'"
    wait_for_file pid
    wait_for_text "Press the letter of your choice:"
    tm send-keys 2
    wait_for_text "Choose which text you would like to change:"
    tm send-keys 662 Enter
    wait_for_text OVERWRITE
    tm send-keys Z
    wait_for_text "^Zdld> lines up"
    case $how in
    terminal-gone)
        tm send-keys Escape
        wait_for_text "662\. hit .*Zdld> lines up"
        tm kill-server
        ;;
    sighup-in-editor)
        kill -HUP "$(cat "$WORK/pid")"
        ;;
    esac
    wait_for_file XTRATEXT.SAV
    grep -q "Zdld> lines up" "$WORK/XTRATEXT.SAV" || fail "$how: XTRATEXT.SAV lacks the edit"
    [ ! -e "$WORK/XTRATEXT.DAT" ] || fail "$how: XTRATEXT.DAT was written"
    echo "ok: $how"
}

run_case terminal-gone
run_case sighup-in-editor
echo "recovery tests passed"
