#!/usr/bin/env bash
# textedit losing its terminal with an edit pending: the texts go to XTRATEXT.SAV, and
# XTRATEXT.DAT is not written. Once with the terminal itself gone (the tmux server killed), once
# with SIGHUP while the text is still open in the editor. Then leaving in a folder that cannot be
# written: the second 0 ends with the texts in XTRATEXT.SAV of the home folder.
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

# Root writes into any folder, so as root the program runs as nobody.
read_only_folder() {
    local as=""
    if [ "$(id -u)" = 0 ]; then
        if ! id nobody >/dev/null 2>&1 || ! command -v setpriv >/dev/null ||
            ! setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups test -x "$BIN/textedit"; then
            echo "skipped: read-only-folder (running as root, with no user nobody to run textedit as)"
            return
        fi
        as="setpriv --reuid=nobody --regid=$(id -g nobody) --clear-groups"
    fi
    rm -rf "${WORK:?}"/*
    mkdir "$WORK/game" "$WORK/home"
    "$BIN/make_samples" textedit "$WORK/game"
    chmod 755 "$WORK"
    [ -z "$as" ] || chown -R nobody "$WORK/game" "$WORK/home"
    chmod 555 "$WORK/game"
    tm kill-server 2>/dev/null || true
    SOCKET="hockey-test-$$-recovery-read-only-$RANDOM"
    start_pane "cd game; $as env HOME='$WORK/home' $BIN/textedit; echo \$? > ../status"
    wait_for_text "Press the letter of your choice:"
    tm send-keys 2
    wait_for_text "Choose which text you would like to change:"
    tm send-keys 662 Enter
    wait_for_text OVERWRITE
    tm send-keys Z Escape
    wait_for_text "662\. hit .*Zdld> lines up"
    tm send-keys 0 Enter
    wait_for_text "Press the letter of your choice:"
    tm send-keys 0
    wait_for_text "^Cannot write XTRATEXT.DAT in $WORK/game: Permission denied. Press"
    tm send-keys k
    wait_for_text "^Not saved. The next 0 or Escape leaves with your texts kept in a recovery file.$"
    tm send-keys 0
    expect_status read-only-folder 1
    wait_for_text "^Cannot write XTRATEXT.DAT in $WORK/game: Permission denied.$"
    wait_for_text "^Your texts are in $WORK/home/XTRATEXT.SAV.$"
    grep -q "Zdld> lines up" "$WORK/home/XTRATEXT.SAV" || fail "read-only-folder: XTRATEXT.SAV lacks the edit"
    [ -z "$(ls "$WORK/game" | grep XTRATEXT)" ] || fail "read-only-folder: the game's folder was written"
    echo "ok: read-only-folder"
}

run_case terminal-gone
run_case sighup-in-editor
read_only_folder
echo "recovery tests passed"
