#!/usr/bin/env bash
# Archives benchmark.
# 1. Cataloging: a tree of 100,000 files in 5,000 folders of which 1,000 are archives of 100 members each (zip,
#    7z, tar.gz and ISO 9660 in equal parts, made with bsdtar), on a warm cache, runs interleaved:
#    `quillon-cli catalog --archives` against `find` over the tree plus `bsdtar -tvf` over each archive, and
#    the same catalog without --archives for reference. Goal: at most 1.3x find + bsdtar.
# 2. Loading and searching: the 1,000,000-file catalog set with volume data files, with and without 100,000
#    archive members added (the catalog files byte for byte the same): the desktop program's start to the
#    painted tree (offscreen) and Search Now by mask over all volumes. Goal: at most 1.2x without.
# Needs bsdtar (Debian's libarchive-tools). Usage: bench/run-archives.sh [BUILD_DIR] [DATA_DIR] [RUNS]
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
data=${2:-/tmp/quillon-bench}
runs=${3:-7}
command -v bsdtar > /dev/null || { echo "bsdtar is needed (apt-get install libarchive-tools)" >&2; exit 1; }
mkdir -p "$data"
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tree="$data/archive-tree"
if [ ! -f "$tree/.complete" ]; then
    rm -rf "$tree" "$data/archive-members"
    "$build/bench/quillon-gentree" "$tree" --mp3-every 0 > /dev/null
    # The generator's filler .zip files are not archives: they take another extension.
    find "$tree" -name '*.zip' -print0 | while IFS= read -r -d '' f; do mv "$f" "${f%.zip}.dat"; done
    members="$data/archive-members"
    for folder in Photos Documents; do
        mkdir -p "$members/$folder"
        for i in $(seq 50); do head -c $((i * 97)) /dev/zero > "$members/$folder/file $i.txt"; done
    done
    # Every 100th file becomes an archive of the 100 members, the formats in turn.
    n=0
    find "$tree" -type f | sort | awk 'NR % 100 == 0' | while IFS= read -r f; do
        base=${f%.*}
        rm "$f"
        case $((n % 4)) in
            0) bsdtar -a -cf "$base.zip" -C "$members" Photos Documents ;;
            1) bsdtar --format 7zip -cf "$base.7z" -C "$members" Photos Documents ;;
            2) bsdtar -czf "$base.tar.gz" -C "$members" Photos Documents ;;
            3) bsdtar --format iso9660 -cf "$base.iso" -C "$members" Photos Documents ;;
        esac
        n=$((n + 1))
    done
    touch "$tree/.complete"
fi
find "$tree" -type f \( -name '*.zip' -o -name '*.7z' -o -name '*.tar.gz' -o -name '*.iso' \) -print0 \
    > "$work/archives"
count=$(tr -cd '\0' < "$work/archives" | wc -c)
cat "$work/archives" | xargs -0 cat > /dev/null  # warm the cache
find "$tree" > /dev/null

baseline() { find "$tree" > /dev/null && xargs -0 -n 1 bsdtar -tvf < "$work/archives" > /dev/null; }
catalog() {
    rm -rf "$work/cat"
    "$build/src/cli/quillon-cli" --catalogs "$work/cat/" catalog "$tree" --name bench "$@"
}
base=() listed=() plain=()
for _ in $(seq "$runs"); do
    base+=("$(wall_ms "$work" baseline)")
    listed+=("$(wall_ms "$work" catalog --archives)")
    plain+=("$(wall_ms "$work" catalog)")
done
foundPlain=$("$build/src/cli/quillon-cli" --catalogs "$work/cat/" search --name '*' 2>/dev/null | wc -l)
catalog --archives > /dev/null
withMembers=$("$build/src/cli/quillon-cli" --catalogs "$work/cat/" search --name '*' | wc -l)
b=$(median "${base[@]}") l=$(median "${listed[@]}") p=$(median "${plain[@]}")
echo "tree: $(find "$tree" -type f | wc -l) files, $count archives; files and folders found: $foundPlain without," \
    "$withMembers with the archives' members; medians of $runs runs"
echo "find + bsdtar -tvf per archive:        $b ms"
echo "quillon-cli catalog --archives:        $l ms ($(ratio "$l" "$b") find + bsdtar)"
echo "quillon-cli catalog (no archives):     $p ms ($(ratio "$p" "$b"))"

[ -d "$data/catalogs-data" ] || "$build/bench/quillon-gencatalogs" "$data/catalogs-data" --data > /dev/null
[ -d "$data/catalogs-archives" ] ||
    "$build/bench/quillon-gencatalogs" "$data/catalogs-archives" --archive-members 100000 > /dev/null
plainSet=$(cd "$data/catalogs-data" && pwd)
archiveSet=$(cd "$data/catalogs-archives" && pwd)
for f in "$plainSet"/*.qvl; do cmp -s "$f" "$archiveSet/$(basename "$f")" || { echo "catalog files differ: $f"; exit 1; }; done
export QT_QPA_PLATFORM=offscreen
mkdir -p "$work/plain" "$work/archives-ini"
printf '[General]\r\nFirstStart=0\r\nCatalogFolder=%s/\r\n' "$plainSet" > "$work/plain/quillon.ini"
printf '[General]\r\nFirstStart=0\r\nCatalogFolder=%s/\r\n' "$archiveSet" > "$work/archives-ini/quillon.ini"
cat "$plainSet"/* "$archiveSet"/* > /dev/null
start_plain=() start_archives=()
for _ in $(seq "$runs"); do
    start_plain+=("$(wall_ms "$work/plain" "$build/bench/quillon-startup-bench")")
    start_archives+=("$(wall_ms "$work/archives-ini" "$build/bench/quillon-startup-bench")")
done
sp=$(median "${start_plain[@]}") sa=$(median "${start_archives[@]}")
echo "start-up to the painted tree: $sp ms without archive members, $sa ms with 100,000 ($(ratio "$sa" "$sp")); medians of $runs"
# The two sets in turn, three rounds, each round a median of its own: the machine's load shifts between them.
for case in 0 1; do
    wp=() wa=()
    for _ in 1 2 3; do
        wp+=("$("$build/bench/quillon-search-bench" "$plainSet" --runs "$runs" --case "$case" | awk '/^mask/ { print $5 }')")
        wa+=("$("$build/bench/quillon-search-bench" "$archiveSet" --runs "$runs" --case "$case" | awk '/^mask/ { print $5 }')")
    done
    p=$(median "${wp[@]}") a=$(median "${wa[@]}")
    echo "search by mask (case $case of quillon-search-bench): $p ms without, $a ms with ($(ratio "$a" "$p")); rounds: ${wp[*]} / ${wa[*]}"
done
