#!/usr/bin/env bash
# Content checksums. Cataloging a warm-cache tree of 20,000 files and 2 GB with --checksums against
# `find -type f -print0 | xargs -0 xxhsum -H2` over it (goal: at most 1.1x); finding duplicates over the
# 1,000,000-file set with checksums against `sort | uniq -d` over a file of the same checksums (goal: at most
# 0.5 s and 2x). Needs xxhsum (Debian's xxhash package) and python3.
# Usage: bench/run-checksums.sh [BUILD_DIR] [DATA_DIR] [RUNS]
set -euo pipefail
build=$(cd "${1:-build/release}" && pwd)
data=${2:-/tmp/quillon-bench}
runs=${3:-5}
. "$(dirname "$0")/lib.sh"
mkdir -p "$data"
tree="$data/checksum-tree"
if [ ! -d "$tree" ]; then
    python3 - "$tree" <<'PY'
import os, random, sys
root = sys.argv[1]
random.seed(1)
block = os.urandom(1 << 20)
for i in range(20000):
    folder = os.path.join(root, "d%03d" % (i % 400))
    os.makedirs(folder, exist_ok=True)
    size = random.randint(1, 200000)
    with open(os.path.join(folder, "f%05d.bin" % i), "wb") as f:
        f.write(i.to_bytes(8, "little"))
        start = random.randint(0, len(block) - size)
        f.write(block[start:start + size] * 1)
        f.write(block[:max(0, 107000 - size)] if i % 2 else b"")
PY
fi
echo "tree: $(find "$tree" -type f | wc -l) files, $(du -sm "$tree" | cut -f1) MB"
find "$tree" -type f -print0 | xargs -0 cat > /dev/null  # warm the page cache
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ours=() theirs=()
for run in $(seq "$runs"); do
    theirs+=("$(wall_ms "$tree" bash -c 'find . -type f -print0 | xargs -0 xxhsum -H2')")
    rm -rf "$work/c"
    ours+=("$(wall_ms "$work" "$build/src/cli/quillon-cli" --catalogs "$work/c/" catalog "$tree" --name T --checksums)")
done
o=$(median "${ours[@]}") t=$(median "${theirs[@]}")
echo "catalog --checksums: $o ms; find | xargs xxhsum -H2: $t ms ($(ratio "$o" "$t"), goal <= 1.1x); medians of $runs"

[ -d "$data/catalogs-checksums" ] || "$build/bench/quillon-gencatalogs" "$data/catalogs-checksums" --checksums
"$build/bench/quillon-duplicates-bench" "$data/catalogs-checksums" "$work/sums.txt" --runs "$runs"
uniq_runs=()
for run in $(seq "$runs"); do
    uniq_runs+=("$(wall_ms "$work" bash -c 'LC_ALL=C sort sums.txt | uniq -d')")
done
echo "LC_ALL=C sort | uniq -d over the same checksums: $(median "${uniq_runs[@]}") ms"
