#!/usr/bin/env bash
# Ctrl-C, SIGTERM and SIGHUP at every screen of each program: the program ends with 128 + the
# signal, and the terminal is given back with its settings as they were, the cursor shown and the
# normal screen back.
. "$(dirname "$0")/lib.sh" "$1"

# program | folder setup | keys (tmux send-keys words, "-" for none) | text of the screen reached
screens=(
    "textedit|textedit|-|Press the letter of your choice:"
    "textedit|textedit|2|Choose which text you would like to change:"
    "textedit|textedit|2 662 Enter|OVERWRITE"
    "gamehonours|gamehonours|-|3 STARS UTILITY"
    "gamehonours|gamehonours|x|What is the directory of the saved"
    "gamehonours|gamehonours|x Enter Enter|CHOOSE A GAME FOR 3 STARS CALCULATION"
    "gamehonours|gamehonours|x Enter Enter 1 Enter|DO YOU WISH TO DO ANOTHER GAME"
    "teamconv|teamconv|-|b. Exit"
    "teamconv|teamconv-reused|a|Continue (y/n) ?"
)

run_case() {
    local program=$1 setup=$2 keys=$3 text=$4 signal=$5
    rm -rf "${WORK:?}"/*
    case $setup in
    teamconv-reused)
        "$BIN/make_samples" teamconv "$WORK"
        { printf '\1\0' && head -c 864 /dev/zero; } >"$WORK/TEAMV3.DAT"
        ;;
    *) "$BIN/make_samples" "$setup" "$WORK" ;;
    esac
    # A fresh server for each case: a server that is still going away refuses new sessions.
    tm kill-server 2>/dev/null || true
    SOCKET="hockey-test-$$-$program-$signal-$RANDOM"
    start_pane "stty -g > before; sh -c 'echo \$\$ > pid; exec $BIN/$program'; echo \$? > status; stty -g > after"
    wait_for_file pid
    sleep 0.3
    if [ "$keys" != - ]; then
        for key in $keys; do
            tm send-keys "$key"
            sleep 0.1
        done
    fi
    wait_for_text "$text"
    local number
    case $signal in
    INT)
        tm send-keys C-c
        number=2
        ;;
    TERM)
        kill -TERM "$(cat "$WORK/pid")"
        number=15
        ;;
    HUP)
        kill -HUP "$(cat "$WORK/pid")"
        number=1
        ;;
    esac
    expect_terminal_restored
    local status
    status=$(cat "$WORK/status")
    [ "$status" = $((128 + number)) ] || fail "$program at '$text', SIG$signal: exit status $status"
    [ "$(tm display-message -p '#{cursor_flag}#{alternate_on}')" = 10 ] ||
        fail "$program at '$text', SIG$signal: cursor hidden or the alternate screen still on"
}

for entry in "${screens[@]}"; do
    IFS='|' read -r program setup keys text <<<"$entry"
    for signal in INT TERM HUP; do
        run_case "$program" "$setup" "$keys" "$text" "$signal"
    done
    echo "ok: $program at '$text'"
done
echo "signal tests passed"
