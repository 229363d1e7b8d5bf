#!/usr/bin/env bash
# Draws the export confirmation sound: two short rising tones, faded, as an
# MP3 of a few kilobytes. Needs sox and lame (Debian packages of the same names).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -n -r 22050 -c 1 "$tmp/a.wav" synth 0.09 sine 880 fade q 0.005 0.09 0.03 vol 0.5
sox -n -r 22050 -c 1 "$tmp/b.wav" synth 0.16 sine 1320 fade q 0.005 0.16 0.08 vol 0.5
sox "$tmp/a.wav" "$tmp/b.wav" "$tmp/c.wav"
lame --quiet -b 48 "$tmp/c.wav" "$here/export.mp3"
