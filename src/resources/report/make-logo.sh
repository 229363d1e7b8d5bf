#!/bin/sh
# Draws the workstation's built-in report logo (a square medical emblem: a
# white cross in a blue disc with a ring) and writes it as logo.jpg.
# Run once by hand; the JPEG is kept in the repository.
set -e
cd "$(dirname "$0")"
convert -size 300x300 xc:white \
    -fill '#1d5fa8' -stroke none -draw 'circle 150,150 150,8' \
    -fill white -draw 'circle 150,150 150,26' \
    -fill '#1d5fa8' -draw 'circle 150,150 150,36' \
    -fill white -draw 'rectangle 124,68 176,232' -draw 'rectangle 68,124 232,176' \
    -quality 92 logo.jpg
