#!/usr/bin/env bash
# Volume data files at start-up: the 1,000,000-file catalog set with a volume data file beside every catalog
# file against the same set without them (the catalog files are byte for byte the same), in the same run, runs
# interleaved: loading (quillon-load-bench), quillon-cli volumes, the desktop program's start to the painted
# tree (quillon-startup-bench, offscreen), and the peak memory of a load per file.
# Goals: at most 1.15x the time and at most 16 more bytes per file.
# Usage: bench/run-volumedata.sh [BUILD_DIR] [DATA_DIR] [RUNS]
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
data=${2:-/tmp/quillon-bench}
runs=${3:-9}
mkdir -p "$data"
[ -d "$data/catalogs" ] || "$build/bench/quillon-gencatalogs" "$data/catalogs"
[ -d "$data/catalogs-data" ] || "$build/bench/quillon-gencatalogs" "$data/catalogs-data" --data
plain=$(cd "$data/catalogs" && pwd)
withdata=$(cd "$data/catalogs-data" && pwd)
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/plain" "$work/data"
printf '[General]\r\nFirstStart=0\r\nCatalogFolder=%s/\r\n' "$plain" > "$work/plain/quillon.ini"
printf '[General]\r\nFirstStart=0\r\nCatalogFolder=%s/\r\n' "$withdata" > "$work/data/quillon.ini"
cat "$plain"/* "$withdata"/* > /dev/null  # warm the page cache

. "$(dirname "$0")/lib.sh"

cli_plain=() cli_data=() start_plain=() start_data=()
for _ in $(seq "$runs"); do
    cli_plain+=("$(wall_ms "$work" "$build/src/cli/quillon-cli" --catalogs "$plain/" volumes)")
    cli_data+=("$(wall_ms "$work" "$build/src/cli/quillon-cli" --catalogs "$withdata/" volumes)")
    start_plain+=("$(wall_ms "$work/plain" "$build/bench/quillon-startup-bench")")
    start_data+=("$(wall_ms "$work/data" "$build/bench/quillon-startup-bench")")
done
cp=$(median "${cli_plain[@]}") cd=$(median "${cli_data[@]}")
sp=$(median "${start_plain[@]}") sd=$(median "${start_data[@]}")
echo "quillon-cli volumes: $cp ms without volume data files, $cd ms with ($(ratio "$cd" "$cp")); medians of $runs"
echo "start-up to the painted tree: $sp ms without, $sd ms with ($(ratio "$sd" "$sp")); medians of $runs"
echo "== load, without volume data files"
"$build/bench/quillon-load-bench" "$plain" --runs "$runs"
echo "== load, with volume data files"
"$build/bench/quillon-load-bench" "$withdata" --runs "$runs"
echo "== peak memory of a load, without and with"
"$build/bench/quillon-load-bench" "$plain" --memory
"$build/bench/quillon-load-bench" "$withdata" --memory
