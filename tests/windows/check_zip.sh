#!/usr/bin/env bash
# check_zip.sh BUILD_DIR CPACK: the Windows package of the build holds the three programs, the
# README and the licence as text with CR LF line ends, and nothing else.
set -euo pipefail
build=$1
cpack=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && "$cpack" -G ZIP -B "$scratch/package" >/dev/null)
zips=("$scratch"/package/hockey-file-tools-*-win64.zip)
[ -f "${zips[0]}" ] || { echo "no ZIP made" >&2; exit 1; }
mkdir "$scratch/unpacked"
(cd "$scratch/unpacked" && cmake -E tar xf "${zips[0]}")
listing=$(cd "$scratch/unpacked" && find . -type f | sort | tr '\n' ' ')
expected="./LICENSE.txt ./README.txt ./gamehonours.exe ./teamconv.exe ./textedit.exe "
if [ "$listing" != "$expected" ]; then
    echo "the ZIP holds: $listing" >&2
    echo "expected:      $expected" >&2
    exit 1
fi
for text in README.txt LICENSE.txt; do
    if [ "$(grep -c $'\r$' "$scratch/unpacked/$text")" -ne "$(wc -l <"$scratch/unpacked/$text")" ]; then
        echo "$text has a line without CR LF" >&2
        exit 1
    fi
done
for program in textedit gamehonours teamconv; do
    head -c 2 "$scratch/unpacked/$program.exe" | grep -q MZ || { echo "$program.exe is no Windows program" >&2; exit 1; }
done
echo "ZIP: ${zips[0]##*/}: $listing"
