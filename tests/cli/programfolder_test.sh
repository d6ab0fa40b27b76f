#!/usr/bin/env bash
# quillon-cli finds its catalogs as the desktop program does, from whatever directory it is run in: the
# current directory when it holds quillon.ini or Catalogs/, else the per-user data folder; path arguments and
# reports stay relative to where it is run.
#   programfolder_test.sh PATH_TO_QUILLON_CLI VERSION
set -u
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

names() { cut -f1 | paste -sd' '; }

export HOME=$work/home
unset XDG_DATA_HOME
data=$HOME/.local/share/quillon
mkdir -p "$HOME" "$work/src/Docs" "$work/elsewhere" "$work/other"
printf 'notes\n' >"$work/src/Docs/notes.txt"

out=$("$cli" --version)
check "--version" "0 quillon-cli $version" "$? $out"

cd "$work/elsewhere" || exit 1
"$cli" catalog ../src --name Disk1 >/dev/null 2>"$work/err"
check "catalog from anywhere writes to the per-user folder" "0 Disk1.qvl Disk1.qvx" \
    "$? $(ls "$data/Catalogs" 2>&1 | paste -sd' ')"
check "nothing is written where it runs" "" "$(ls "$work/elsewhere")"
cd "$work/other" || exit 1
check "another directory sees the same volumes" "Disk1" "$("$cli" volumes | names)"
"$cli" search --name notes --report report.txt >/dev/null
check "a report is written where it runs" "report.txt" "$(ls "$work/other")"

# The program folder's settings name the catalog folder, relative to that folder.
printf '[General]\nFirstStart=0\nCatalogFolder=./Disks/\n' >"$data/quillon.ini"
mkdir -p "$data/Disks"
cp "$data/Catalogs/Disk1.qvl" "$data/Disks/Disk2.qvl"
check "a relative CatalogFolder is taken from the program folder" "Disk2" "$("$cli" volumes | names)"
check "--catalogs is relative to where it runs" "Disk1" "$(cd "$data" && "$cli" --catalogs Catalogs volumes | names)"

# A folder that holds a Catalogs folder is a program folder of its own.
mkdir -p "$work/portable/Catalogs"
cp "$data/Catalogs/Disk1.qvl" "$work/portable/Catalogs/Portable.qvl"
check "a portable folder uses its own catalogs" "Portable" "$(cd "$work/portable" && "$cli" volumes | names)"

# XDG_DATA_HOME moves the per-user folder.
mkdir -p "$work/xdg/quillon/Catalogs"
cp "$data/Catalogs/Disk1.qvl" "$work/xdg/quillon/Catalogs/Moved.qvl"
check "XDG_DATA_HOME is the base of the per-user folder" "Moved" \
    "$(XDG_DATA_HOME=$work/xdg "$cli" volumes | names)"

echo "cli folder: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
