#!/usr/bin/env bash
# Quick search benchmark: generates the default synthetic catalog set once (1,000,000 files; pass
# "--volumes 2000 --files 10000000 --folders 600000" as GEN_ARGS with another DATA_DIR for ten million), then
# times typing "garden", a text that matches nothing and Search Now with a contained text against
# LC_ALL=C grep -ci over the same names. Usage: bench/run-instantsearch.sh [BUILD_DIR] [DATA_DIR] [RUNS]
set -euo pipefail
build=${1:-build/release}
data=${2:-/tmp/quillon-bench/catalogs}
runs=${3:-9}
if [ ! -d "$data" ]; then
    # shellcheck disable=SC2086
    "$build/bench/quillon-gencatalogs" "$data" ${GEN_ARGS:-}
fi
cat "$data"/*.qvl > /dev/null   # warm the page cache
"$build/bench/quillon-instantsearch-bench" "$data" --runs "$runs"
