#!/usr/bin/env bash
# Media details benchmark: generates a tree of 100,000 files in 5,000 folders once, a tenth of them tagged
# audio files (FLAC, Ogg Vorbis, Opus, M4A and MP3 in equal parts) and a tenth JPEG photos with EXIF data, then
# times cataloging it with and without the media details against find on a warm cache, and the details of each
# format read alone. Usage: bench/run-media.sh [BUILD_DIR] [DATA_DIR] [RUNS]
set -euo pipefail
build=${1:-build/release}
data=${2:-/tmp/quillon-bench/trees}
runs=${3:-7}
mkdir -p "$data"
[ -d "$data/media" ] || "$build/bench/quillon-gentree" "$data/media" --mp3-every 0 --media-every 10
echo "== a tenth audio, a tenth photos: media details read"
"$build/bench/quillon-scan-bench" "$data/media" --runs "$runs" --details read
echo "== the same tree, media details left out (the MP3 files' ID3 tags still read)"
"$build/bench/quillon-scan-bench" "$data/media" --runs "$runs" --details none
