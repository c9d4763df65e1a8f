#!/usr/bin/env bash
# textedit on a real terminal redraws a long text right as its lines move sideways: a character
# inserted or removed near the start moves every line after it. Each screen must equal the one that
# stream mode gives for the same keys, in the colours of LEAGUE.DAT (15 on 1), with the cursor
# where the editor put it. On terminals that can insert and delete characters (tmux-256color; xterm
# and screen with 8 colours) and on one that cannot (vt100, without colours).
. "$(dirname "$0")/lib.sh" "$1"

# Item 86 holds a text of 1,300 characters: up to character 700 one run of hyphenated words that no
# blank breaks, shown as lines of 78 characters, then words between blanks, some joined by hyphens.
# With TEXT=words the words are all between blanks, so that the characters typed at the start move
# words from the end of lines to the start of the next.
write_long_text() {
    perl -e '
        my ($text, $seed, $words) = ("", 7, $ARGV[0] eq "words");
        while (length($text) < 1300) {
            $seed = ($seed * 1103515245 + 12345) % 2147483648;
            my $word = join "", map { chr(97 + ($seed >> (3 + $_)) % 26) } 1 .. 2 + ($seed >> 16) % 8;
            my $joined = !$words && (length($text) < 700 || ($seed >> 12) % 3 == 0);
            $text .= $word . ($joined ? "-" : " ");
        }
        $text = substr($text, 0, 1300) . ".";
        print pack("vv", 86, length($text) + 1), $text, "\0\0\0";
    ' "${TEXT:-mixed}" >"$1/XTRATEXT.DAT"
}

# The screen that stream mode shows after the keys given as printf bytes.
reference_screen() {
    rm -rf "$WORK/reference"
    mkdir "$WORK/reference"
    "$BIN/make_samples" textedit "$WORK/reference" >/dev/null
    write_long_text "$WORK/reference"
    (cd "$WORK/reference" && printf "186\r$1" | "$BIN/textedit" 2>/dev/null || true) |
        perl -0777 -pe 's/\n+\z/\n/'
}

pane_screen() {
    tm capture-pane -p | perl -0777 -pe 's/\n+\z/\n/'
}

# Waits (up to 5 seconds) until the pane shows the screen of stream mode after the keys.
expect_screen() {
    local keys=$1 what=$2
    reference_screen "$keys" >"$WORK/want"
    for _ in $(seq 50); do
        pane_screen >"$WORK/got"
        if cmp -s "$WORK/want" "$WORK/got"; then return 0; fi
        sleep 0.1
    done
    fail "$what: the pane differs from stream mode: $(diff "$WORK/want" "$WORK/got")"
}

# Waits (up to 2 seconds) until the cursor stands at "ROW,COLUMN", both counted from 0.
expect_cursor() {
    local want=$1 what=$2
    local got
    for _ in $(seq 20); do
        got=$(tm display-message -p '#{cursor_y},#{cursor_x}')
        if [ "$got" = "$want" ]; then return 0; fi
        sleep 0.1
    done
    fail "$what: the cursor at $got, not $want"
}

run_case() {
    local type=$1 coloured=$2
    rm -rf "${WORK:?}"/*
    "$BIN/make_samples" textedit "$WORK"
    write_long_text "$WORK"
    tm kill-server 2>/dev/null || true
    SOCKET="hockey-test-$$-reflow-$type-$RANDOM"
    start_pane "$BIN/textedit; echo \$? > status" "$type"
    wait_for_text "Press the letter of your choice:"
    tm send-keys 1
    wait_for_text "Enter number, or 0 when done:"
    tm send-keys 8 6 Enter
    wait_for_text "^OVERWRITE"

    tm send-keys Insert Q
    expect_screen '\0RQ' "$type: a character inserted at the start"
    expect_cursor 2,1 "$type: a character inserted at the start"
    tm send-keys xyz
    expect_screen '\0RQxyz' "$type: three characters typed at once"
    expect_cursor 2,4 "$type: three characters typed at once"
    tm send-keys BSpace BSpace
    expect_screen '\0RQxyz\b\b' "$type: two characters removed with Backspace"
    expect_cursor 2,2 "$type: two characters removed with Backspace"
    tm send-keys DC
    expect_screen '\0RQxyz\b\b\0S' "$type: a character removed with Delete"
    expect_cursor 2,2 "$type: a character removed with Delete"
    # Into the second line, so that it moves from the middle on.
    tm send-keys $(printf 'Right %.0s' $(seq 100)) W
    expect_screen "\\0RQxyz\\b\\b\\0S$(printf '\\0M%.0s' $(seq 100))W" \
        "$type: a character inserted in the second line"
    if [ "$coloured" = yes ]; then
        expect_row_colours "." f 4 "$type: the editor after the keys" -N
    fi
    tm send-keys Escape
    wait_for_text "Enter number, or 0 when done:"
    tm send-keys 0 Enter
    wait_for_text "Press the letter of your choice:"
    tm send-keys 0
    expect_status "$type" 0
    echo "ok: $type, ${TEXT:-mixed} text"
}

run_case tmux-256color yes
run_case xterm yes
run_case screen yes
run_case vt100 no
TEXT=words run_case tmux-256color yes
TEXT=words run_case xterm yes
echo "textedit reflow test passed"
