#!/usr/bin/env bash
# quillon-cli over tagged media files of every family: the media command, and what ls and search print of
# them once cataloged.
#   media_test.sh PATH_TO_QUILLON_CLI PATH_TO_MAKE_MEDIA_SAMPLES
set -u
cli=$1
samples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

q() { "$cli" --catalogs "$work/Catalogs" "$@"; }

mkdir -p "$work/src/Media" "$work/Catalogs"
"$samples" "$work/src/Media" || exit 1
printf 'OggS but nothing else' > "$work/src/Media/broken.ogg"
m="$work/src/Media"

check "media prints artist and title of every audio format" \
    "$(printf 'Flac Band\t - Lossless|Vorbis Choir\t - Nocturne|Opus Voice\t - Speech|Apple Seed\t - Orchard|Mpeg Star\t - Layer Three|\t|\t')" \
    "$("$cli" media "$m/Loud.flac" "$m/Night.ogg" "$m/Talk.opus" "$m/Tune.m4a" "$m/Hit.mp3" "$m/IMG_0001.JPG" \
        "$m/broken.ogg" | paste -sd'|')"
check "media json of a FLAC file" \
    '{"file":"'"$m"'/Loud.flac","media":"Flac Band - Lossless","info":{"artist":"Flac Band","title":"Lossless","album":"Free","track":3,"year":2001,"duration":2,"sample_rate":44100,"channels":2}}' \
    "$("$cli" media --json "$m/Loud.flac")"
check "media json of a photo" \
    '{"file":"'"$m"'/IMG_0001.JPG","media":null,"info":{"width":64,"height":48,"taken":"2019-07-14T09:30:05","camera":"Canon EOS 5D"}}' \
    "$("$cli" media --json "$m/IMG_0001.JPG")"
check "media json of a video" \
    '{"file":"'"$m"'/Clip.mp4","media":null,"info":{"duration":3,"width":320,"height":240,"codec":"h264"}}' \
    "$("$cli" media --json "$m/Clip.mp4")"
check "media json of a broken file" '{"file":"'"$m"'/broken.ogg","media":null,"info":null}' \
    "$("$cli" media --json "$m/broken.ogg")"

q catalog "$work/src" --name Media >/dev/null 2>&1
check "ls media column for every tagged audio file" \
    "$(printf 'Clip.mp4\t|Field.wav\tWave Maker - Surf|Hit.mp3\tMpeg Star - Layer Three|IMG_0001.JPG\t|Loud.flac\tFlac Band - Lossless|Night.ogg\tVorbis Choir - Nocturne|Pipe.aiff\tOrgan Grinder - Bellows|Talk.opus\tOpus Voice - Speech|Tune.m4a\tApple Seed - Orchard|broken.ogg\t')" \
    "$(q ls 'Media:\Media' | cut -f1,4 | paste -sd'|')"
check "ls json info of an M4A file" \
    '"media":"Apple Seed - Orchard","info":{"artist":"Apple Seed","title":"Orchard","album":"Trees","track":1,"year":2009,"duration":4,"sample_rate":44100,"channels":2}}' \
    "$(q ls 'Media:\Media' --json | grep Tune.m4a | grep -o '"media".*')"
check "ls json info of a video" '"media":null,"info":{"duration":3,"width":320,"height":240,"codec":"h264"}}' \
    "$(q ls 'Media:\Media' --json | grep Clip.mp4 | grep -o '"media".*')"
check "ls json info of a photo" '"media":null,"info":{"width":64,"height":48,"taken":"2019-07-14T09:30:05","camera":"Canon EOS 5D"}}' \
    "$(q ls 'Media:\Media' --json | grep IMG_0001 | grep -o '"media".*')"
# Files and folders without media info are not held back by the criterion; every other tagged file is.
check "search by artist finds any audio format once the mask is widened" "Media Clip.mp4 IMG_0001.JPG Talk.opus broken.ogg" \
    "$(q search --artist 'opus voice' --name '*' | cut -f1 | paste -sd' ')"
check "search by artist keeps to MP3 files by default" "" "$(q search --artist 'opus voice' | cut -f1)"
check "search json carries the info" '"info":{"artist":"Vorbis Choir"' \
    "$(q search --title nocturne --name '*.ogg' --json | grep -o '"info":{"artist":"[^"]*"')"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
