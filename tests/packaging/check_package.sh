#!/usr/bin/env bash
# Installs and packages the programs as a user would get them, and runs them from the package.
#
# Usage: check_package.sh SOURCE_DIR [CMAKE [CPACK [GENERATOR [C_COMPILER [CXX_COMPILER]]]]]
#
# Configures a release build of SOURCE_DIR (as the default preset does) in a scratch folder, then
# checks that `cmake --install` puts the programs, their manual pages and the documents in place,
# that every page is clean under mandoc -Tlint or groff -ww, that `cpack -G DEB` makes a package
# that declares its ncurses dependency and passes lintian without an error or a warning, and that
# each program runs in stream mode from the package unpacked with `dpkg -x`. Every problem is reported; the status is 1 when there was any.
set -uo pipefail

SOURCE=$(cd "$1" && pwd)
CMAKE=${2:-cmake}
CPACK=${3:-cpack}
GENERATOR=${4:-Unix Makefiles}
C_COMPILER=${5:-}
CXX_COMPILER=${6:-}

PROGRAMS=(textedit gamehonours teamconv)
PACKAGE=hockey-file-tools

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/hockey-packaging.XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
BUILD=$SCRATCH/build
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

pass() { echo "ok: $*"; }

# Runs a command with its output kept in SCRATCH/log.NAME; shows that output when it fails.
step() {
    local name=$1
    shift
    if "$@" >"$SCRATCH/log.$name" 2>&1; then
        pass "$name"
        return 0
    fi
    fail "$name: $*"
    tail -n 40 "$SCRATCH/log.$name"
    return 1
}

expect_file() {
    if [ -f "$1" ]; then pass "$2"; else fail "$2: no ${1#"$SCRATCH"/}"; fi
}

build_release() {
    local configure=("$CMAKE" -S "$SOURCE" -B "$BUILD" -G "$GENERATOR" -DCMAKE_BUILD_TYPE=Release
        -DBUILD_TESTING=OFF)
    [ -n "$C_COMPILER" ] && configure+=(-DCMAKE_C_COMPILER="$C_COMPILER")
    [ -n "$CXX_COMPILER" ] && configure+=(-DCMAKE_CXX_COMPILER="$CXX_COMPILER")
    step configure "${configure[@]}" && step build "$CMAKE" --build "$BUILD" -j 4
}

check_install() {
    local prefix=$SCRATCH/prefix
    step install "$CMAKE" --install "$BUILD" --prefix "$prefix" || return
    for program in "${PROGRAMS[@]}"; do
        if [ -x "$prefix/bin/$program" ]; then
            pass "$program installed in bin"
        else
            fail "$program: no bin/$program installed (is the program in the tree?)"
        fi
        expect_file "$prefix/share/man/man1/$program.1.gz" "$program.1.gz installed in share/man/man1"
    done
    for document in README.md LICENSE copyright changelog.gz; do
        expect_file "$prefix/share/doc/$PACKAGE/$document" "$document installed in share/doc/$PACKAGE"
    done
}

# Each page must render without a single warning, as `man -l` would show it.
check_pages() {
    local linter
    if command -v mandoc >/dev/null; then
        linter=mandoc
    elif command -v groff >/dev/null; then
        linter=groff
    else
        fail "neither mandoc nor groff is installed: the manual pages cannot be checked"
        return
    fi
    for program in "${PROGRAMS[@]}"; do
        local page=$SOURCE/man/$program.1 messages status
        if [ ! -f "$page" ]; then
            fail "$program: no man/$program.1"
            continue
        fi
        if [ $linter = mandoc ]; then
            messages=$(mandoc -Tlint -W warning "$page" 2>&1)
            status=$?
        else
            messages=$(groff -ww -z -man "$page" 2>&1)
            status=$?
        fi
        if [ $status -eq 0 ] && [ -z "$messages" ]; then
            pass "$program.1 clean under $linter"
        else
            fail "$program.1 under $linter: $messages"
        fi
    done
}

# Makes the package (its path in DEB), checks its name and dependencies and unpacks it into
# SCRATCH/root.
make_package() {
    step cpack "$CPACK" -G DEB --config "$BUILD/CPackConfig.cmake" -B "$SCRATCH/package" || return 1
    local packages=("$SCRATCH"/package/*.deb)
    if [ ${#packages[@]} -ne 1 ] || [ ! -f "${packages[0]}" ]; then
        fail "cpack made no single .deb: ${packages[*]}"
        return 1
    fi
    DEB=${packages[0]}
    local name depends
    name=$(dpkg-deb -f "$DEB" Package)
    depends=$(dpkg-deb -f "$DEB" Depends)
    if [ "$name" = $PACKAGE ]; then pass "package $name"; else fail "package named \"$name\", not $PACKAGE"; fi
    case ", $depends" in
    *", libncursesw6"*) pass "the package depends on libncursesw6 ($depends)" ;;
    *) fail "the package does not declare libncursesw6: Depends: $depends" ;;
    esac
    step unpack dpkg -x "$DEB" "$SCRATCH/root"
}

check_package_contents() {
    local usr=$SCRATCH/root/usr
    for program in "${PROGRAMS[@]}"; do
        expect_file "$usr/bin/$program" "$program in the package"
        expect_file "$usr/share/man/man1/$program.1.gz" "$program.1.gz in the package"
    done
    expect_file "$usr/share/doc/$PACKAGE/LICENSE" "LICENSE in the package"
}

# Debian's own checks of the package: no error and no warning.
check_lintian() {
    if ! command -v lintian >/dev/null; then
        fail "lintian is not installed: the package cannot be checked"
        return
    fi
    local messages
    if messages=$(lintian --fail-on error,warning "$DEB" 2>&1); then
        pass "lintian finds no error and no warning"
    else
        fail "lintian: $messages"
    fi
}

# run_packaged PROGRAM KEYS: runs the packaged program in stream mode in a fresh folder of sample
# files, KEYS (with backslash escapes such as \r) as its standard input. Leaves its exit status in
# STATUS, and its last screen, error output and folder in SCRATCH/run.PROGRAM.
run_packaged() {
    local program=$1 keys=$2 folder=$SCRATCH/run.$1
    mkdir -p "$folder/game"
    "$BUILD/bin/make_samples" "$program" "$folder/game" || fail "make_samples $program"
    (cd "$folder/game" && printf '%b' "$keys" | "$SCRATCH/root/usr/bin/$program" >../screen 2>../errors)
    STATUS=$?
}

# expect_run PROGRAM STATUS TEXT [ERRORS]: the last run of PROGRAM ended with STATUS, showed TEXT
# and wrote exactly ERRORS (default nothing) on standard error.
expect_run() {
    local folder=$SCRATCH/run.$1 errors
    errors=$(cat "$folder/errors")
    if [ "$STATUS" -ne "$2" ]; then
        fail "$1 from the package: exit status $STATUS, not $2; stderr: $errors"
    elif ! grep -qF -- "$3" "$folder/screen"; then
        fail "$1 from the package: the last screen lacks \"$3\":"
        cat "$folder/screen"
    elif [ "$errors" != "${4:-}" ]; then
        fail "$1 from the package: stderr \"$errors\", not \"${4:-}\""
    else
        pass "$1 runs from the package"
    fi
}

check_packaged_programs() {
    for program in "${PROGRAMS[@]}"; do
        if [ ! -x "$SCRATCH/root/usr/bin/$program" ]; then
            fail "$program: not in the package, so not run"
            continue
        fi
        case $program in
        textedit)
            # 0 leaves the menu and writes an XTRATEXT.DAT without texts: the end marker alone.
            run_packaged textedit '0'
            expect_run textedit 0 "Text Editing Menu"
            [ "$(od -An -tx1 "$SCRATCH/run.textedit/game/XTRATEXT.DAT" 2>/dev/null | tr -d ' ')" = 0000 ] ||
                fail "textedit from the package wrote no empty XTRATEXT.DAT"
            ;;
        gamehonours)
            # The title, the current folder's GAMEFILE.DAT, game 1; the input ends at the
            # closing question.
            run_packaged gamehonours 'x\r\r1\r'
            expect_run gamehonours 2 "THE FIRST STAR IS:" "gamehonours: input ended"
            ;;
        teamconv)
            run_packaged teamconv 'a'
            expect_run teamconv 0 "a. Convert Version 2 data to Version 3"
            local game=$SCRATCH/run.teamconv/game
            local teams=$(($(stat -c %s "$game/TEAM.DAT") / 574))
            [ "$(stat -c %s "$game/TEAMV3.DAT" 2>/dev/null)" = $((teams * 866)) ] ||
                fail "teamconv from the package did not write a TEAMV3.DAT of $teams records"
            ;;
        esac
    done
}

# A program that runs out of memory (a limit on its address space) says so and ends with 1, never by
# an uncaught exception, also when the lack comes inside one of gamehonours' reading threads. The
# release build, since the sanitizers' runtime does not start under such a limit.
check_lack_of_memory() {
    local folder=$SCRATCH/memory status errors
    mkdir -p "$folder"
    "$BUILD/bin/make_samples" textedit "$folder" || fail "make_samples textedit"
    # 16 MiB of comment lines: the largest input that an import reads.
    head -c $((16 * 1024 * 1024)) /dev/zero | tr '\0' '#' | fold -w 63 >"$folder/texts.txt"
    (cd "$folder" && ulimit -v 20000 && exec "$BUILD/bin/textedit" --import texts.txt) \
        >/dev/null 2>"$folder/errors"
    status=$?
    errors=$(cat "$folder/errors")
    if [ $status -eq 1 ] && [ "$errors" = "textedit: not enough memory" ] &&
        [ ! -e "$folder/XTRATEXT.DAT" ]; then
        pass "textedit without the memory for its import says so and writes nothing"
    else
        fail "textedit --import under ulimit -v 20000: status $status, stderr \"$errors\""
    fi

    "$BUILD/bin/make_samples" gamehonours "$folder" || fail "make_samples gamehonours"
    local games=$folder/GAMEFILE.DAT limit
    for _ in 1 2 3 4 5 6 7 8; do
        cat "$games" "$games" >"$folder/double" && mv "$folder/double" "$games"
    done
    for limit in $(seq 15000 5000 80000); do
        (ulimit -v $limit && exec "$BUILD/bin/gamehonours" --stars "$games" --format json) \
            >/dev/null 2>"$folder/errors"
        status=$?
        errors=$(cat "$folder/errors")
        if ! { [ $status -eq 0 ] || { [ $status -eq 1 ] && [ "$errors" = "gamehonours: not enough memory" ]; }; }; then
            fail "gamehonours --stars under ulimit -v $limit: status $status, stderr \"$errors\""
            return
        fi
    done
    pass "gamehonours --stars under address-space limits ends with 0 or says it lacks memory"
}

for tool in dpkg dpkg-deb; do
    command -v $tool >/dev/null || fail "$tool is not installed"
done
check_pages
if build_release; then
    check_lack_of_memory
    check_install
    if make_package; then
        check_package_contents
        check_lintian
        check_packaged_programs
    fi
fi

if [ $failures -ne 0 ]; then
    echo "$failures packaging check(s) failed"
    exit 1
fi
echo "packaging checks passed"
