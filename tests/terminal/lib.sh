# Shared by the terminal tests: each test runs programs in a private tmux server, 80x25.
# Usage from a test: . "$(dirname "$0")/lib.sh" BIN_DIR
set -euo pipefail

BIN=$(cd "$1" && pwd)
SOCKET="hockey-test-$$-$RANDOM"
WORK=$(mktemp -d)
export TERM=tmux-256color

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

# Starts a shell command in the work folder, in a fresh 80x25 pane whose terminal is tmux-256color.
start_pane() {
    tm new-session -d -x 80 -y 25 -c "$WORK" "export TERM=tmux-256color; $1; sleep 60"
    tm set-option -g remain-on-exit on >/dev/null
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
