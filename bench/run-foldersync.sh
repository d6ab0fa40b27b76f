#!/usr/bin/env bash
# A catalog folder changed by another program while the 1,000,000-file set (200 catalogs) is loaded: the time
# from a new catalog's rename to its volume in memory (goal: within 2 s), bringing it in against loading that
# one catalog alone (goal: at most 1.2x), and the idle look at the folder (goal: under 1% of a core).
# Usage: bench/run-foldersync.sh [BUILD_DIR] [DATA_DIR] [RUNS]
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
data=${2:-/tmp/quillon-bench}
runs=${3:-15}
mkdir -p "$data"
[ -d "$data/catalogs" ] || "$build/bench/quillon-gencatalogs" "$data/catalogs"
QT_QPA_PLATFORM=offscreen "$build/bench/quillon-foldersync-bench" "$data/catalogs" --runs "$runs"
