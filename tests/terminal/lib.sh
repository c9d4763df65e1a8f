# Shared by the terminal tests: each test runs programs in a private tmux server, 80x25.
# Usage from a test: . "$(dirname "$0")/lib.sh" BIN_DIR
set -euo pipefail

BIN=$(cd "$1" && pwd)
SOCKET="hockey-test-$$-$RANDOM"
WORK=$(mktemp -d)
export TERM=tmux-256color
# The tests end by killing the tmux server, which hangs up the programs' terminal. A sanitized
# program that is leaving at that moment can deadlock in the leak check's stop of its threads (the
# hangup's SIGCONT undoes the stop it waits for) and spin for good; leaks are checked by the other
# tests, so not here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }

cleanup() {
    tm kill-server 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "--- pane:"
    tm capture-pane -p 2>/dev/null || true
    exit 1
}

# Starts a shell command in the work folder, in a fresh 80x25 pane whose terminal type is the
# second argument (tmux-256color without one).
start_pane() {
    tm new-session -d -x 80 -y 25 -c "$WORK" "export TERM=${2:-tmux-256color}; $1; sleep 60"
    tm set-option -g remain-on-exit on >/dev/null
}

# The pane's colours, a row of the pane a line "TEXT|BACKGROUND|ATTRIBUTES|ROW": for each character
# its terminal colour (0 to f; "-" the default, "?" another, "_" for a blank's text), its
# background, and "r" in reverse video, "R" bold and in reverse video, "." otherwise. Bold text
# in colours 0 to 7 counts as the bright colour, as an 8-colour terminal shows it. Attributes
# carry on from cell to cell and row to row. Arguments go to capture-pane (-N: trailing blanks too).
pane_colours() {
    tm capture-pane -p -e "$@" | perl -e '
        my ($fg, $bg, $bold, $reverse) = (-1, -1, 0, 0);
        sub digit { my $n = shift; return $n < 0 ? "-" : $n < 16 ? sprintf("%x", $n) : "?" }
        while (my $line = <STDIN>) {
            chomp $line;
            my ($texts, $backgrounds, $attributes, $row) = ("", "", "", "");
            while ($line =~ /\G(?:\e\[([0-9;]*)m|(.))/gs) {
                if (defined $1) {
                    my @codes = split /;/, ($1 eq "" ? "0" : $1);
                    while (@codes) {
                        my $c = shift @codes;
                        if ($c == 0) { ($fg, $bg, $bold, $reverse) = (-1, -1, 0, 0) }
                        elsif ($c == 1) { $bold = 1 }
                        elsif ($c == 22) { $bold = 0 }
                        elsif ($c == 7) { $reverse = 1 }
                        elsif ($c == 27) { $reverse = 0 }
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
                $row .= $ch;
                next if $ch =~ /[\x80-\xbf]/; # the rest of a UTF-8 character
                my $shown = ($bold && $fg >= 0 && $fg < 8) ? $fg + 8 : $fg;
                $texts .= $ch eq " " ? "_" : digit($shown);
                $backgrounds .= digit($bg);
                $attributes .= $reverse ? ($bold ? "R" : "r") : ".";
            }
            print "$texts|$backgrounds|$attributes|$row\n";
        }'
}

# Fails unless every row of the pane that a Perl pattern matches, as "ROW:TEXT" with rows counted
# from 1, has its characters in one terminal colour (blanks aside) on one background, without
# reverse video. Colours as pane_colours gives them: "c" is 12, bright blue. Further arguments go
# to pane_colours.
expect_row_colours() {
    local pattern=$1 text=$2 background=$3 what=$4
    shift 4
    pane_colours "$@" >"$WORK/colours"
    perl -e '
        my ($pattern, $text, $background, $file) = @ARGV;
        open(my $in, "<", $file) or die;
        my ($rows, $bad) = (0, "");
        while (my $line = <$in>) {
            chomp $line;
            my ($texts, $backgrounds, $attributes, $row) = split /\|/, $line, 4;
            next unless "$.:$row" =~ /$pattern/;
            ++$rows;
            (my $shown = $texts) =~ s/_//g;
            $bad = "text in colours $texts: $row" if $shown =~ /[^$text]/;
            $bad = "backgrounds $backgrounds: $row" if $backgrounds =~ /[^$background]/;
            $bad = "reverse video: $row" if $attributes =~ /[rR]/;
        }
        $bad = "no row matches $pattern" if $rows == 0;
        print STDERR "$bad\n" if $bad ne "";
        exit($bad eq "" ? 0 : 1);
    ' "$pattern" "$text" "$background" "$WORK/colours" 2>"$WORK/why" ||
        fail "$what: not in colour $text on $background: $(cat "$WORK/why")"
}

# Waits (up to 8 seconds) until the pane shows text matching a grep pattern.
wait_for_text() {
    for _ in $(seq 80); do
        if tm capture-pane -p | grep -q -- "$1"; then return 0; fi
        sleep 0.1
    done
    fail "the pane never showed: $1"
}

# Waits (up to 5 seconds) until a file exists in the work folder.
wait_for_file() {
    for _ in $(seq 50); do
        if [ -s "$WORK/$1" ]; then return 0; fi
        sleep 0.1
    done
    fail "no $1 was written"
}

# Waits (up to 10 seconds) until the program of the pane has ended and checks its exit status, as
# the pane command wrote it to the file "status": expect_status LABEL STATUS.
expect_status() {
    for _ in $(seq 100); do
        if [ -s "$WORK/status" ]; then break; fi
        sleep 0.1
    done
    [ -s "$WORK/status" ] || fail "$1: the program did not end"
    [ "$(cat "$WORK/status")" = "$2" ] || fail "$1: exit status $(cat "$WORK/status"), not $2"
}

# A pane command that runs PROGRAM with the terminal settings noted before and after, and its
# exit status in the file "status".
run_noting_terminal() {
    echo "stty -g > before; $1; echo \$? > status; stty -g > after"
}

# Checks that the program left the terminal's settings as they were.
expect_terminal_restored() {
    wait_for_file status
    wait_for_file after
    cmp -s "$WORK/before" "$WORK/after" || fail "the terminal settings changed: $(cat "$WORK/before") / $(cat "$WORK/after")"
}
