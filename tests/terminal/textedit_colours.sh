#!/usr/bin/env bash
# textedit on a real terminal draws the menu, the chooser and the editor in the colours of
# LEAGUE.DAT: the sample file names 15 (bright white) on 1 (blue).
. "$(dirname "$0")/lib.sh" "$1"

# Checks that every cell of the pane stands on blue (SGR 44 or 48;5;4) and every character is bright
# white (SGR 97, 38;5;15, or 37 with bold); attributes carry on from cell to cell and line to line.
expect_league_colours() {
    tm capture-pane -p -e > "$WORK/pane"
    perl -e '
        my ($fg, $bg, $bold, $cells, $bad) = (-1, -1, 0, 0, "");
        while (my $line = <>) {
            chomp $line;
            while ($line =~ /\G(?:\e\[([0-9;]*)m|(.))/gs) {
                if (defined $1) {
                    my @codes = split /;/, ($1 eq "" ? "0" : $1);
                    while (@codes) {
                        my $c = shift @codes;
                        if ($c == 0) { ($fg, $bg, $bold) = (-1, -1, 0) }
                        elsif ($c == 1) { $bold = 1 }
                        elsif ($c == 22) { $bold = 0 }
                        elsif ($c >= 30 && $c <= 37) { $fg = $c - 30 }
                        elsif ($c >= 90 && $c <= 97) { $fg = $c - 82 }
                        elsif ($c == 39) { $fg = -1 }
                        elsif ($c >= 40 && $c <= 47) { $bg = $c - 40 }
                        elsif ($c >= 100 && $c <= 107) { $bg = $c - 92 }
                        elsif ($c == 49) { $bg = -1 }
                        elsif ($c == 38 || $c == 48) {
                            my $kind = shift @codes;
                            my $n = $kind == 5 ? shift @codes : -2;
                            splice(@codes, 0, 3) if $kind == 2;
                            if ($c == 38) { $fg = $n } else { $bg = $n }
                        }
                    }
                    next;
                }
                my $ch = $2;
                next if $ch =~ /[\x80-\xbf]/; # the rest of a UTF-8 character
                my $shown = ($bold && $fg >= 0 && $fg < 8) ? $fg + 8 : $fg;
                ++$cells;
                $bad = "a cell on terminal background $bg" if $bg != 4;
                $bad = "a character in terminal colour $shown" if $ch ne " " && $shown != 15;
            }
        }
        $bad = "only $cells cells drawn" if $cells < 20;
        print STDERR "$bad\n" if $bad ne "";
        exit($bad eq "" ? 0 : 1);
    ' "$WORK/pane" 2> "$WORK/why" || fail "$1 not in 15 on 1: $(cat "$WORK/why")"
}

"$BIN/make_samples" textedit "$WORK"
start_pane "$BIN/textedit; echo \$? > status"
wait_for_text "Press the letter of your choice:"
expect_league_colours "the menu"

tm send-keys 1
wait_for_text "Choose which text you would like to change:"
wait_for_text "Enter number, or 0 when done:"
expect_league_colours "the chooser"

tm send-keys 8 6 Enter
wait_for_text "^OVERWRITE"
expect_league_colours "the editor"

tm send-keys Escape
wait_for_text "Enter number, or 0 when done:"
tm send-keys 0 Enter
wait_for_text "Press the letter of your choice:"
tm send-keys 0
wait_for_file status
[ "$(cat "$WORK/status")" = 0 ] || fail "exit status $(cat "$WORK/status"), not 0"
[ -s "$WORK/XTRATEXT.DAT" ] || fail "no XTRATEXT.DAT was written"
echo "textedit colours test passed"
