#!/usr/bin/env bash
# The bytes that textedit writes to a real terminal for one keystroke in the line editor, on a text
# of 4,000 characters, each printed as a ratio against its goal: an overwritten character (goal: at
# most 64 bytes), the Right arrow (16) and a character inserted at the start, which moves every
# shown line (600, a few bytes for each of the 21 lines). The worst of eight keys counts. Every
# figure is measured on two texts, words joined by hyphens (every line moves by one cell) and words
# joined by blanks (a word moves from the end of every line to the start of the next; the goal of
# 600 holds for this one), each as xterm-256color and as tmux-256color (which cannot clear in
# colour), in one run.
#
#   cmake --workflow --preset default        # a release build in build/
#   bench/textedit/run.sh build/bin/textedit
#
# keystroke_bytes.cpp runs the program on a pseudo-terminal of 80x25 as each type in turn, in a
# folder of the sample files of make_samples (which sits beside textedit in the build) with an
# XTRATEXT.DAT holding the long text for item 86, opens that item and sends the keys.
set -euo pipefail

textedit=$(realpath "${1:?usage: run.sh path/to/textedit}")
make_samples=$(dirname "$textedit")/make_samples
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

c++ -std=c++20 -O2 -Wall -Wextra -o "$work/keystroke_bytes" "$here/keystroke_bytes.cpp" -lutil
mkdir "$work/game"
"$make_samples" textedit "$work/game"
for text in hyphens words; do
    for type in xterm-256color tmux-256color; do
        "$work/keystroke_bytes" "$textedit" "$work/game" "$type" "$text"
    done
done
