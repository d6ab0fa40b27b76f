#!/usr/bin/env bash
# Update benchmark: a tree of 100,000 files in 5,000 folders, a tenth of them tagged .mp3, cataloged once;
# then, runs interleaved on a warm cache, `find -printf '%s %T@ %p\n'` over it against quillon-cli update of
# the unchanged tree, quillon-cli update after 1% of the files changed their time (a new 1% before each run,
# outside the timing), and a new catalog of it for reference. Goal: each update at most 0.8x find.
# Usage: bench/run-update.sh [BUILD_DIR] [DATA_DIR] [RUNS]
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
data=${2:-/tmp/quillon-bench}
runs=${3:-7}
mkdir -p "$data"
tree="$data/update-tree"
rm -rf "$tree"
"$build/bench/quillon-gentree" "$tree" --mp3-every 10 > /dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cli() { "$build/src/cli/quillon-cli" --catalogs "$work/cat/" "$@"; }
cli catalog "$tree" --name bench > /dev/null
find "$tree" -type f > "$work/files"
total=$(wc -l < "$work/files")
find "$tree" > /dev/null  # warm the cache

wall_ms() {
    local start
    start=$(date +%s%N)
    "$@" > /dev/null
    echo $((($(date +%s%N) - start) / 1000000))
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }

finds=() same=() changed=() fresh=()
for run in $(seq "$runs"); do
    finds+=("$(wall_ms find "$tree" -printf '%s %T@ %p\n')")
    same+=("$(wall_ms cli update bench)")
    # Every 100th file, from a different start each run, gets a new time.
    awk -v r="$run" 'NR % 100 == r % 100' "$work/files" | tr '\n' '\0' | xargs -0 touch -d "@$((1600000000 + run))"
    # The touched inodes are written out before the timing: a catalog's fdatasync would otherwise commit them
    # with its own journal entry, a cost of making the changes, not of finding them.
    sync
    changed+=("$(wall_ms cli update bench)")
    rm -rf "$work/fresh"
    fresh+=("$(wall_ms "$build/src/cli/quillon-cli" --catalogs "$work/fresh/" catalog "$tree" --name fresh)")
done
check=$(cli update bench --json | wc -l)
f=$(median "${finds[@]}") s=$(median "${same[@]}") c=$(median "${changed[@]}") n=$(median "${fresh[@]}")
echo "tree: $total files; medians of $runs runs"
echo "find -printf '%s %T@ %p\\n':      $f ms"
echo "quillon-cli update, unchanged:    $s ms ($(ratio "$s" "$f") find)"
echo "quillon-cli update, 1% changed:   $c ms ($(ratio "$c" "$f") find)"
echo "quillon-cli catalog, a new one:   $n ms ($(ratio "$n" "$f") find)"
echo "changes left after the last update: $check"
