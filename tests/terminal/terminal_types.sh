#!/usr/bin/env bash
# The programs on terminals that are not 256-colour ones: a terminal with fewer colour pairs than
# the screen needs, a monochrome one, one that cannot address its cursor, and standard output
# that is no terminal at all.
. "$(dirname "$0")/lib.sh" "$1"

fresh_server() {
    rm -rf "${WORK:?}"/*
    tm kill-server 2>/dev/null || true
    SOCKET="hockey-test-$$-types-$1-$RANDOM"
}

# An 8-colour terminal with 2 colour pairs: pair 0 is grey on black and pair 1 goes to the first
# colours drawn, light blue on black. The yellow star line takes the nearest pair, grey on black,
# bold: bright white. Nothing is drawn in reverse video.
fresh_server pairs
mkdir "$WORK/terminfo"
infocmp -x xterm | sed 's/^xterm|[^,]*,/xterm-2pairs|xterm with 2 colour pairs,/; s/pairs#64/pairs#2/' \
    >"$WORK/xterm-2pairs.src"
tic -x -o "$WORK/terminfo" "$WORK/xterm-2pairs.src"
"$BIN/make_samples" gamehonours "$WORK"
start_pane "export TERMINFO=$WORK/terminfo; $BIN/gamehonours" xterm-2pairs
wait_for_text "3 STARS UTILITY"
expect_row_colours "3 STARS UTILITY" c 0 "2 pairs: the title"
tm send-keys x
wait_for_text "What is the directory of the saved"
tm send-keys Enter Enter
wait_for_text "WHICH GAME"
tm send-keys 1 Enter
wait_for_text "DO YOU WISH TO DO ANOTHER GAME"
expect_row_colours "^7:" f 0 "2 pairs: the first star"
expect_row_colours "." 0-9a-f 0 "2 pairs: the star screen"
echo "ok: fewer colour pairs"

# A monochrome terminal shows bright text bold and a background other than black in reverse
# video, as it always did.
fresh_server vt100
"$BIN/make_samples" textedit "$WORK"
start_pane "$BIN/textedit" vt100
wait_for_text "Press the letter of your choice:"
pane_colours >"$WORK/colours"
grep -q "|R*|.*Press the letter of your choice:" "$WORK/colours" ||
    fail "vt100: the menu is not in bold reverse video: $(grep Press "$WORK/colours")"
echo "ok: monochrome"

# A terminal type without cursor addressing is refused like an unknown one: a message, status 1.
for program in textedit gamehonours teamconv; do
    fresh_server "dumb-$program"
    "$BIN/make_samples" "$program" "$WORK"
    start_pane "$BIN/$program 2> error; echo \$? > status" dumb
    expect_status "dumb: $program" 1
    [ "$(cat "$WORK/error")" = "$program: cannot use the terminal type \"dumb\"" ] ||
        fail "dumb: $program said: $(cat "$WORK/error")"
    if [ -e "$WORK/XTRATEXT.DAT" ] || [ -e "$WORK/TEAMV3.DAT" ]; then fail "dumb: $program wrote a file"; fi
done
echo "ok: dumb"

# Keys from the terminal, the screen into a file: stream mode, said so at start; the typed line
# arrives as keys once Enter is pressed.
fresh_server half
start_pane "$BIN/key_echo > screen 2> error; echo \$? > status"
wait_for_file error
grep -q "^key_echo: standard output is not a terminal, so nothing is drawn" "$WORK/error" ||
    fail "half a terminal: standard error says: $(cat "$WORK/error")"
[ "$(wc -l <"$WORK/error")" = 1 ] || fail "half a terminal: more than one line: $(cat "$WORK/error")"
tm send-keys ab Enter C-d
expect_status "half a terminal" 2
[ "$(cat "$WORK/screen")" = "97 98 13" ] || fail "half a terminal: the screen: $(cat "$WORK/screen")"
echo "ok: half a terminal"
echo "terminal types test passed"
