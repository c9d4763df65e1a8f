#!/usr/bin/env bash
# Keys on a real terminal, sent as the raw bytes that terminals send: the common forms of the
# special keys whatever the terminal type says, unknown sequences swallowed whole, Alt with a
# letter or digit as its DOS code, and a lone Escape as Escape.
. "$(dirname "$0")/lib.sh" "$1"

fresh_server() {
    rm -rf "${WORK:?}"/*
    tm kill-server 2>/dev/null || true
    SOCKET="hockey-test-$$-keys-$1-$RANDOM"
}

# Sends hex bytes (one key a word) to key_echo in one burst, under a terminal type, and checks
# the codes it shows; then a lone Escape, and a key after a wait.
expect_codes() {
    local type=$1 bytes=$2 codes=$3
    fresh_server "echo-$type"
    start_pane "$BIN/key_echo" "$type"
    sleep 0.3
    # shellcheck disable=SC2046,SC2086
    tm send-keys -H $(echo $bytes | tr -d ' ' | sed 's/../& /g')
    wait_for_text "^$codes$"
    tm send-keys Escape
    sleep 0.3
    tm send-keys a
    wait_for_text "^$codes 27 97$"
}

for type in xterm-256color linux; do
    # Home End Home End Home End Insert Delete Page Up Page Down; Ctrl+Up and an unknown
    # function key, swallowed; Alt+X.
    expect_codes "$type" "1b5b317e 1b5b347e 1b5b48 1b5b46 1b4f48 1b4f46 1b5b327e 1b5b337e 1b5b357e
        1b5b367e 1b5b313b3541 1b5b39397e 1b78" \
        "0 71 0 79 0 71 0 79 0 71 0 79 0 82 0 83 0 73 0 81 0 45"
    # Up in both cursor modes, F1 in two forms, Delete, Alt+1, Alt+Shift+O.
    expect_codes "$type" "1b5b41 1b4f41 1b4f50 1b5b31317e 1b5b337e 1b31 1b4f" \
        "0 72 0 72 0 59 0 59 0 83 0 120 0 24"
    echo "ok: key codes under $type"
done

# textedit under xterm-256color: End in the editor stays in the editor and types nothing (where
# it moves the cursor is the editor's business, so Z may land at either end); Alt+X
# at the menu is 0 and 45, which the menu passes over; Alt+B is 0 and 48, and 48 is the menu's
# "0": save and leave.
fresh_server textedit
"$BIN/make_samples" textedit "$WORK"
start_pane "$BIN/textedit; echo \$? > status" xterm-256color
wait_for_text "Press the letter of your choice:"
tm send-keys 2
wait_for_text "Choose which text you would like to change:"
tm send-keys 662 Enter
wait_for_text "^OVERWRITE"
tm send-keys -H 1b 5b 34 7e
sleep 0.3
tm send-keys Z
wait_for_text "Z.*lines up\|lines up.*Z"
wait_for_text "^OVERWRITE"
! tm capture-pane -p | grep -q "\[4~" || fail "End typed its bytes"
tm send-keys Escape
wait_for_text "Enter number, or 0 when done:"
tm send-keys 0 Enter
wait_for_text "Press the letter of your choice:"
tm send-keys -H 1b 78
sleep 0.5
[ ! -e "$WORK/status" ] || fail "Alt+X left the menu"
[ ! -e "$WORK/XTRATEXT.DAT" ] || fail "Alt+X saved"
wait_for_text "Press the letter of your choice:"
tm send-keys -H 1b 62
expect_status "Alt+B" 0
grep -q "Z.*lines up\|lines up.*Z" "$WORK/XTRATEXT.DAT" || fail "Alt+B did not save the edit"
! grep -q "\[4~" "$WORK/XTRATEXT.DAT" || fail "End went into the text"
echo "ok: textedit"

# gamehonours under xterm-256color: Home at the directory prompt types nothing, so the empty
# answer is the current folder, where the sample file is.
fresh_server gamehonours
"$BIN/make_samples" gamehonours "$WORK"
start_pane "$BIN/gamehonours" xterm-256color
wait_for_text "3 STARS UTILITY"
tm send-keys x
wait_for_text "What is the directory of the saved"
tm send-keys -H 1b 5b 31 7e
sleep 0.3
tm send-keys Enter
wait_for_text "file name (return for default GAMEFILE.DAT)?"
! tm capture-pane -p | grep -q "\[1~" || fail "Home typed its bytes"
tm send-keys Enter
wait_for_text "CHOOSE A GAME FOR 3 STARS CALCULATION"
echo "ok: gamehonours"
echo "terminal keys test passed"
