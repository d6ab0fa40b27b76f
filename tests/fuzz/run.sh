#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a while, each from a copy of its seed corpus (new inputs it finds
# stay out of the repository). A crash, a leak or a failed check ends the run with the fuzzer's report.
#   tests/fuzz/run.sh [BUILD_DIR] [SECONDS_PER_TARGET]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build/fuzz}" && pwd)
seconds=${2:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shopt -s nullglob
targets=("$build"/tests/fuzz/*_fuzz)
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build/tests/fuzz" >&2; exit 1; }
for target in "${targets[@]}"; do
    name=$(basename "$target" _fuzz)
    mkdir -p "$work/$name"
    [ -d "$here/corpus/$name" ] && cp -r "$here/corpus/$name/." "$work/$name/"
    echo "== $name ($seconds s)"
    if ! (cd "$work" && "$target" -max_total_time="$seconds" -print_final_stats=1 "$work/$name" \
            >"$work/$name.log" 2>&1); then
        tail -n 60 "$work/$name.log"
        exit 1
    fi
    grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$work/$name.log"
done
