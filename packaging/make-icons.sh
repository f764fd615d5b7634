#!/bin/sh
# Makes the program's icon in the hicolor sizes from its own picture: the
# control flag of resources/pictures/bitm_kvk3dg.bmp (drawn by
# scripts/draw-pictures.sh), on a transparent margin.
#   make-icons.sh PICTURE OUTDIR   writes OUTDIR/SIZExSIZE/apps/tallux.png
set -eu
picture=$1
out=$2
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$out/${size}x${size}/apps"
  convert "$picture" -crop 74x74+28+38 +repage -alpha set -background none -gravity center -extent 82x82 \
    -filter Lanczos -resize "${size}x${size}" -strip -define png:exclude-chunks=date,time \
    "PNG32:$out/${size}x${size}/apps/tallux.png"
done
