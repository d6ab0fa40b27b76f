#!/usr/bin/env bash
# How soon a mount or an unmount shows: an ext4 disk made in a file, mounted and unmounted through a loop
# device while the online status watches the kernel's mount table (goal: within 1 s). Needs root.
# Usage: bench/run-mountwatch.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
QT_QPA_PLATFORM=offscreen "$build/bench/quillon-mountwatch-bench" "${2:-15}"
