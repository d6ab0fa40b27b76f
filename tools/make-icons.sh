#!/bin/sh
# Renders the application icon's PNG sizes from its SVG, the one drawing of it. Run it after changing the SVG
# and commit the PNGs with it: the window icon and the installed hicolor icons are these files, so neither the
# build nor the program needs an SVG renderer.
#
# usage: tools/make-icons.sh            (needs rsvg-convert, from Debian's librsvg2-bin)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
icons=$root/src/gui/resources/appicon
svg=$icons/org.example.quillon.svg

command -v rsvg-convert >/dev/null 2>&1 || { echo "rsvg-convert not found: apt-get install librsvg2-bin" >&2; exit 1; }
# The build takes every PNG of the folder, for the window icon and for the installed hicolor icons.
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" "$svg" --output "$icons/org.example.quillon-$size.png"
done
echo "Rendered $(ls "$icons"/*.png | wc -l) sizes into $icons"
