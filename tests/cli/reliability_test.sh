#!/usr/bin/env bash
# quillon-cli on odd catalog folders, deep trees, few descriptors, full disks and two writers at once: nothing
# hangs, aborts or is lost without a word.
#   reliability_test.sh PATH_TO_QUILLON_CLI
set -u
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
cleanup() {
    [ -n "${holder:-}" ] && kill "$holder" 2>/dev/null
    [ -n "${mounted:-}" ] && { umount "$work/fat" 2>/dev/null || fusermount -u "$work/fat" 2>/dev/null; }
    rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

q() { "$cli" --catalogs "$work/Catalogs" "$@"; }

mkdir -p "$work/src/Docs" "$work/Catalogs"
printf 'notes\n' >"$work/src/Docs/notes.txt"
q catalog "$work/src" --name Disk1 >/dev/null

# A named pipe and a 200 GB file that takes no room, among the catalog files: reported, skipped, no wait.
mkfifo "$work/Catalogs/pipe.qvl"
truncate -s 200G "$work/Catalogs/sparse.qvl"
out=$(timeout 20 "$cli" --catalogs "$work/Catalogs" volumes 2>"$work/err" | cut -f1)
check "odd catalog files are skipped without waiting" "0 Disk1" "$? $out"
check "and reported" "Cannot open file $work/Catalogs/pipe.qvl|Cannot open file $work/Catalogs/sparse.qvl" \
    "$(sort "$work/err" | paste -sd'|')"
timeout 20 "$cli" --catalogs "$work/Catalogs" catalog "$work/src/Docs" --name Docs >/dev/null 2>&1
check "the already-cataloged check does not wait for the pipe" "0" "$?"
rm "$work/Catalogs/pipe.qvl" "$work/Catalogs/sparse.qvl" "$work/Catalogs/Docs.qvl"

# Two runs into one folder at the same time, with the same name and with names that differ in letter case:
# one is written, the other asks whether to replace it, whichever comes second. The folder is big enough that
# both have loaded the catalog folder before either writes.
mkdir -p "$work/big"
(cd "$work/big" && seq -f 'file-%g' 40000 | xargs touch)
for second in Music MUSIC; do
    rm -f "$work/Catalogs/"Music.qvl "$work/Catalogs/"MUSIC.qvl
    q catalog "$work/big" --name Music --label one >"$work/out1" 2>"$work/err1" &
    first=$!
    q catalog "$work/big" --name "$second" --label two >"$work/out2" 2>"$work/err2" &
    other=$!
    wait $first; status1=$?
    wait $other; status2=$?
    check "two writers of $second: one written, one asked" "0 3" "$(printf '%s\n' $status1 $status2 | sort | paste -sd' ')"
    check "two writers of $second: the question" "There is a volume with the same name. Update it?" \
        "$(cat "$work/err1" "$work/err2")"
    check "two writers of $second: one catalog file" "1" "$(ls "$work/Catalogs" | grep -ci '^music.qvl$')"
done

# Another program holds the folder: a writer waits a few seconds, then says so and changes nothing.
# A record lock as another program takes it (struct flock of Linux on 64 bits), from perl, which every Debian
# system has.
perl -MFcntl -e '$| = 1; open(my $f, ">>", $ARGV[0]) or die; my $lock = pack("s s x4 q q i x4", F_WRLCK, 0, 0, 0, 0);
    fcntl($f, F_SETLK, $lock) or die "$!"; print "held\n"; sleep 60' "$work/Catalogs/.quillon.lock" >"$work/held" &
holder=$!
for _ in $(seq 50); do [ -s "$work/held" ] && break; sleep 0.1; done
before=$(q volumes | cut -f1 | paste -sd' ')
start=$(date +%s)
q rename Disk1 Disk2 2>"$work/err"
status=$?
waited=$(( $(date +%s) - start ))
check "a busy folder fails the rename" "1 Another program is writing to the catalog folder $work/Catalogs/. Please try again when it has finished." \
    "$status $(cat "$work/err")"
check "after waiting" "1" "$([ "$waited" -ge 4 ] && echo 1 || echo "$waited")"
check "and nothing changed" "$before" "$(q volumes | cut -f1 | paste -sd' ')"
kill "$holder"
wait "$holder" 2>/dev/null
holder=

# 300 levels of folders, each holding a file, with 64 descriptors: all of it, the deepest kept at level 254.
deep="$work/deep"
mkdir -p "$deep"
(
    cd "$deep" || exit 1
    for i in $(seq 300); do mkdir "d$i" && cd "d$i" && : >"f$i" || exit 1; done
)
out=$(ulimit -n 64; q catalog "$deep" --name Deep 2>&1)
check "a deep tree with few descriptors" "0 300 folders, 300 files|46 folders deeper than 254 levels were kept at level 254, each named by its path from there (A\\B\\C)." \
    "$? $(printf '%s' "$out" | paste -sd'|')"
path=$(seq -f 'd%g' 1 300 | paste -sd'\\')
check "the deepest file under its true path" "f300 Deep $path\\" "$(q search --name f300 | cut -f1-3 | tr '\t' ' ')"

# A report that cannot be written whole keeps the old one.
q search --name '*' --report "$work/report.txt" >/dev/null
cp "$work/report.txt" "$work/report.old"
(trap '' XFSZ; ulimit -f 1; q search --name '*' --report "$work/report.txt" >/dev/null 2>"$work/err")
check "a report cut short" "Cannot write file $work/report.txt" "$(cat "$work/err")"
check "keeps the old report" "same" "$(cmp -s "$work/report.txt" "$work/report.old" && echo same)"
check "and leaves nothing beside it" "report.old report.txt" "$(ls "$work" | grep report | paste -sd' ')"

# A settings file whose last line ends in a lone carriage return.
mkdir -p "$work/portable/Catalogs"
cp "$work/Catalogs/Disk1.qvl" "$work/portable/Catalogs/"
printf '[General]\nFirstStart=0\nCatalogFolder=./Catalogs/\r' >"$work/portable/quillon.ini"
check "a lone carriage return ends the last line" "Disk1" "$(cd "$work/portable" && "$cli" volumes | cut -f1)"

check "--help says when to use --json" "1" "$("$cli" --help | grep -c 'tab or a line break')"

# On a FAT file system (no unnamed temporary files) a writer killed while writing leaves its temporary file:
# the loader passes it over and the next writer removes it once it is old.
fat_skip=""
if [ "$(id -u)" -ne 0 ]; then
    fat_skip="not root"
elif ! command -v mkfs.vfat >/dev/null; then
    fat_skip="no mkfs.vfat (dosfstools)"
else
    truncate -s 32M "$work/fat.img" && mkfs.vfat "$work/fat.img" >/dev/null && mkdir -p "$work/fat"
    if mount -o loop "$work/fat.img" "$work/fat" 2>/dev/null; then
        mounted=loop
    elif command -v fusefat >/dev/null && [ -e /dev/fuse ] && fusefat -o rw+ "$work/fat.img" "$work/fat" >/dev/null 2>&1; then
        mounted=fuse
    else
        fat_skip="no loop device or FAT support, and no fusefat"
    fi
fi
if [ -n "$fat_skip" ]; then
    echo "SKIP FAT file system checks: $fat_skip"
else
    mkdir -p "$work/many"
    for i in $(seq 300); do : >"$work/many/a-file-with-a-rather-long-name-$i"; done
    "$cli" --catalogs "$work/fat/" catalog "$work/src" --name Kept >/dev/null
    # Killed by SIGXFSZ on its first write past 4 KB.
    (ulimit -f 4; "$cli" --catalogs "$work/fat/" catalog "$work/many" --name Killed >/dev/null 2>&1) 2>/dev/null
    left=$(ls "$work/fat" | grep -c '^Killed\.qvl\.......$')
    check "a killed writer leaves its temporary file on FAT" "1" "$left"
    check "which the loader passes over" "Kept" "$("$cli" --catalogs "$work/fat/" volumes 2>&1 | cut -f1)"
    touch -d '2 minutes ago' "$work/fat/"Killed.qvl.*
    "$cli" --catalogs "$work/fat/" catalog "$work/many" --name Later >/dev/null
    check "and the next writer removes" "Kept.qvl Kept.qvx Later.qvl Later.qvx" "$(ls "$work/fat" | paste -sd' ')"
fi

echo "reliability: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
