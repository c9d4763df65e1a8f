#!/usr/bin/env bash
# Times textedit's start-up: stream mode with empty input, in a folder of the largest dictionaries
# it takes (TXTTOK.DAT of 65,535 bytes, TXTWRD.DAT of 32,767 and ACTION.DAT of 1,200 records), so
# that it reads them, draws the menu and ends with status 2, writing nothing. The reference is cat
# of the same three files, the reading that it cannot avoid; the goal is a median ratio of at most
# 1.25.
#
#   cmake --workflow --preset default        # a release build in build/
#   bench/textedit/start_up.sh build/bin/textedit [RUNS]
#
# start_up.cpp runs the two commands in turn and takes the median of the pairs' ratios. The
# dictionaries are the sample files of make_samples (which sits beside textedit in the build)
# filled up to their limits with more token strings and words.
set -euo pipefail

textedit=$(realpath "${1:?usage: start_up.sh path/to/textedit [runs]}")
make_samples=$(dirname "$textedit")/make_samples
runs=${2:-201}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

c++ -std=c++20 -O2 -Wall -Wextra -o "$work/start_up" "$here/start_up.cpp"
mkdir "$work/game"
"$make_samples" textedit "$work/game" >/dev/null
cd "$work/game"
# Token strings of two words each and words of nine letters, up to the limits, each file ending
# with a zero.
perl -e '
    my ($file, $limit, $piece) = (@ARGV, "\x24\x25\x00");
    open(my $out, ">>", $file) or die "$file: $!";
    binmode $out;
    my $size = -s $file;
    my $pieces = int(($limit - $size) / length($piece));
    print $out $piece x $pieces, "\0" x ($limit - $size - $pieces * length($piece));
' TXTTOK.DAT 65535
perl -e '
    my ($file, $limit) = @ARGV;
    open(my $out, ">>", $file) or die "$file: $!";
    binmode $out;
    my ($size, $n) = (-s $file, 0);
    while ($size + 10 <= $limit) { print $out sprintf("word%05d\0", $n++); $size += 10; }
    print $out "\0" x ($limit - $size);
' TXTWRD.DAT 32767
ls -l TXTTOK.DAT TXTWRD.DAT ACTION.DAT | awk '{ print "  " $5, $9 }'
before=$(ls -l --time-style=full-iso)
"$textedit" </dev/null >"$work/screen" 2>/dev/null && status=0 || status=$?
grep -q "Text Editing Menu" "$work/screen" || { echo "start_up.sh: textedit drew no menu" >&2; exit 1; }
[ "$status" = 2 ] || { echo "start_up.sh: textedit ended with status $status, not 2" >&2; exit 1; }

echo "runs: $runs pairs, textedit in stream mode with empty input against cat of the dictionaries"
"$work/start_up" "$runs" 2 -- "$textedit" -- "$(command -v cat)" TXTTOK.DAT TXTWRD.DAT ACTION.DAT
[ "$(ls -l --time-style=full-iso)" = "$before" ] || { echo "start_up.sh: textedit wrote in the folder" >&2; exit 1; }
