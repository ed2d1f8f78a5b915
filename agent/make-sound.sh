#!/usr/bin/env bash
# Makes the agent's confirmation sound "2nd_display.wav": two soft sine tones a fifth apart (A5, then E6),
# the second starting while the first fades, 0.3 s in all; 16-bit PCM, mono, 44100 Hz.
# No dither, so the same sox always writes the same file.
#   make-sound.sh OUTPUT.wav
set -euo pipefail
output=${1:?usage: make-sound.sh OUTPUT.wav}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

format=(-r 44100 -c 1 -b 16 -e signed-integer)
# fade q: quarter-sine ramps, 5 ms in, long out, so neither tone clicks.
sox -D -n "${format[@]}" "$work/low.wav" synth 0.16 sine 880 fade q 0.005 0.16 0.12 gain -4
sox -D -n "${format[@]}" "$work/high.wav" synth 0.2 sine 1318.51 fade q 0.005 0.2 0.16 gain -4 pad 0.1 0
sox -D -m "$work/low.wav" "$work/high.wav" "${format[@]}" "$work/sound.wav"
mv "$work/sound.wav" "$output"
