#!/usr/bin/env bash
# Draws the suite's icon: a dark notebook panel with the five buttons down its right edge, the first one
# lit. Writes one .ico with 16, 24, 32, 48 and 256 pixel images.
#   make-icon.sh OUTPUT.ico
set -euo pipefail
out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 256x256 xc:none \
    -fill '#2b3440' -draw 'roundrectangle 12,28 244,228 22,22' \
    -fill '#6fb7ff' -draw 'roundrectangle 30,46 186,210 8,8' \
    -fill '#dfe7ef' -draw 'roundrectangle 200,50 228,74 5,5' \
    -fill '#9aa7b4' -draw 'roundrectangle 200,84 228,108 5,5' \
    -draw 'roundrectangle 200,118 228,142 5,5' \
    -draw 'roundrectangle 200,152 228,176 5,5' \
    -draw 'roundrectangle 200,186 228,210 5,5' \
    "$work/icon-256.png"
for size in 16 24 32 48; do
    convert "$work/icon-256.png" -resize "${size}x${size}" "$work/icon-$size.png"
done
convert "$work/icon-16.png" "$work/icon-24.png" "$work/icon-32.png" "$work/icon-48.png" "$work/icon-256.png" "$out"
