#!/usr/bin/env bash
# Draws the program's picture resources (resources/pictures/*.bmp): simple
# line drawings in a few colours, written as 16-colour Windows bitmaps.
# Run it again after changing a drawing; the bitmaps are kept in the
# repository so that a build needs no ImageMagick.
set -euo pipefail
OUT="$(cd "$(dirname "$0")/.." && pwd)/resources/pictures"
mkdir -p "$OUT"
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

# draw NAME WIDTH HEIGHT draw-arguments...
draw() {
  local name=$1 w=$2 h=$3
  shift 3
  convert -size "${w}x${h}" xc:white -strokewidth 6 -stroke black -fill none "$@" \
    -stroke black -strokewidth 4 -fill none -draw "rectangle 2,2 $((w - 3)),$((h - 3))" \
    +antialias -colors 16 -type Palette -compress None "BMP3:$OUT/$name.bmp"
}


# The main picture: a map with contour lines, a course and a control.
draw bitm_mainw 400 240 \
  -stroke '#a0522d' -strokewidth 3 \
  -draw "ellipse 140,120 110,70 0,360" -draw "ellipse 140,120 75,45 0,360" -draw "ellipse 140,120 38,22 0,360" \
  -draw "ellipse 300,150 70,50 0,360" -draw "ellipse 300,150 35,24 0,360" \
  -stroke '#c000c0' -strokewidth 5 \
  -draw "polygon 60,200 80,170 100,200" -draw "line 90,180 220,70" -draw "circle 235,58 252,58" \
  -draw "line 252,70 330,140" -draw "circle 342,150 360,150" \
  -stroke '#c000c0' -draw "circle 342,150 352,150" \
  -font "$FONT" -pointsize 40 -stroke none -fill black -draw "text 215,228 'TALLUX'"

# 3-day event: three controls and the text.
draw bitm_kvk3dg 400 200 \
  -stroke black -strokewidth 3 -fill white -draw "polygon 30,40 100,40 30,110" \
  -fill '#f07800' -draw "polygon 100,40 100,110 30,110" \
  -fill white -draw "polygon 140,40 210,40 140,110" -fill '#f07800' -draw "polygon 210,40 210,110 140,110" \
  -fill white -draw "polygon 250,40 320,40 250,110" -fill '#f07800' -draw "polygon 320,40 320,110 250,110" \
  -font "$FONT" -pointsize 44 -stroke none -fill '#000080' -draw "text 40,170 '3-DAGARS'"

# Club logo: a ring with the letters and a compass needle.
draw bitm_kvklogo 300 300 \
  -stroke '#006000' -strokewidth 10 -draw "circle 150,130 150,30" \
  -stroke black -strokewidth 3 -fill '#d00000' -draw "polygon 150,50 170,130 130,130" \
  -fill white -draw "polygon 150,210 170,130 130,130" \
  -font "$FONT" -pointsize 56 -stroke none -fill '#006000' -draw "text 92,292 'KVK'"

# A second logo: a sun over hills.
draw bitm_lumlogo 360 240 \
  -stroke '#e0a000' -fill '#ffd000' -draw "circle 250,80 250,40" \
  -stroke '#006000' -fill '#80c080' -draw "bezier 10,200 100,60 190,200 190,200" \
  -draw "bezier 150,200 240,100 350,200 350,200" \
  -font "$FONT" -pointsize 40 -stroke none -fill black -draw "text 30,230 'LUM'"

# A mill (kvarn) on a hill.
draw bitm_kvarnby 320 260 \
  -stroke black -fill '#e0e0e0' -draw "polygon 130,230 190,230 175,110 145,110" \
  -fill none -draw "line 160,110 100,50" -draw "line 160,110 220,50" -draw "line 160,110 100,170" \
  -draw "line 160,110 220,170" -fill '#a0a0ff' -draw "rectangle 150,180 170,230" \
  -stroke '#006000' -draw "bezier 10,240 160,200 310,240 310,240"

# A moose.
draw bitm_moose 360 260 \
  -stroke '#603000' -fill '#a06030' \
  -draw "ellipse 170,140 90,45 0,360" \
  -draw "line 100,170 95,240" -draw "line 125,175 125,240" -draw "line 215,175 215,240" -draw "line 240,170 245,240" \
  -draw "polygon 250,120 290,80 330,100 320,125 290,120" \
  -fill none -draw "line 295,82 280,40" -draw "line 280,40 260,30" -draw "line 280,40 300,25" \
  -draw "line 285,55 310,50" -draw "line 305,85 325,45" -draw "line 325,45 345,40" -draw "line 318,60 340,62"

# Sports: a ball, a racket and a ski.
draw bitm_sports 400 240 \
  -stroke black -fill white -draw "circle 90,120 90,50" -fill black -draw "polygon 90,95 112,110 104,136 76,136 68,110" \
  -fill none -stroke '#0000c0' -draw "ellipse 220,90 45,60 0,360" -draw "line 220,150 220,220" \
  -draw "line 190,90 250,90" -draw "line 220,35 220,145" \
  -stroke '#c00000' -strokewidth 10 -draw "line 290,220 380,40"

# Hurtig: a runner's shoe with speed lines.
draw bitm_hurtig 360 200 \
  -stroke black -fill '#4080ff' -draw "polygon 100,150 120,70 170,70 190,110 290,130 300,160 100,160" \
  -stroke '#808080' -draw "line 20,80 90,80" -draw "line 10,110 85,110" -draw "line 30,140 80,140" \
  -font "$FONT" -pointsize 32 -stroke none -fill black -draw "text 120,195 'Hurtigt.'"

# Korpen: a raven.
draw bitm_korpen 360 240 \
  -stroke black -fill '#303030' -draw "ellipse 170,130 90,45 0,360" -draw "circle 270,95 270,65" \
  -fill '#ffc000' -draw "polygon 295,90 345,100 295,110" -fill none -draw "line 120,170 100,220" -draw "line 170,175 170,225" \
  -fill '#303030' -draw "polygon 80,120 20,90 30,150"

# Badminton: a shuttlecock.
draw bitm_badminton 240 200 \
  -stroke black -fill white -draw "polygon 70,40 170,40 140,130 100,130" \
  -draw "line 95,40 110,130" -draw "line 145,40 130,130" -draw "line 120,40 120,130" \
  -fill '#c00000' -draw "ellipse 120,150 22,22 0,360"

# A bicycle.
draw bitm_cykel 400 240 \
  -stroke black -draw "circle 100,160 100,95" -draw "circle 300,160 300,95" \
  -stroke '#c00000' -draw "polyline 100,160 170,90 260,90 300,160" -draw "polyline 170,90 200,160 260,90" \
  -draw "line 200,160 100,160" -draw "line 160,75 185,75" -draw "polyline 260,90 250,65 275,60"

# A jogger.
draw bitm_jogger 300 300 \
  -stroke black -fill '#ffd0a0' -draw "circle 170,50 170,25" -fill none -strokewidth 10 \
  -draw "line 160,80 130,170" -draw "polyline 150,100 200,130 230,110" -draw "polyline 150,100 100,130 80,110" \
  -draw "polyline 130,170 190,210 200,280" -draw "polyline 130,170 100,230 40,240"

# A mountain bike on a slope.
draw bitm_mbike 400 260 \
  -stroke '#806040' -draw "line 10,250 390,120" \
  -stroke black -draw "circle 110,185 110,135" -draw "circle 270,130 270,80" \
  -stroke '#008000' -draw "polyline 110,185 170,110 240,85 270,130" -draw "polyline 170,110 195,165 240,85" \
  -draw "line 195,165 110,185" -draw "line 150,100 180,95"

# Skier one: a cross-country skier.
draw bitm_skier1 360 260 \
  -stroke black -fill '#ffd0a0' -draw "circle 190,50 190,28" -fill none -strokewidth 9 \
  -draw "line 180,75 150,150" -draw "polyline 150,150 200,195 215,230" -draw "polyline 150,150 100,190 70,225" \
  -draw "polyline 175,95 230,120" -draw "polyline 175,95 120,120" \
  -stroke '#0000c0' -strokewidth 5 -draw "line 20,235 160,225" -draw "line 150,240 340,232" \
  -stroke '#606060' -strokewidth 3 -draw "line 230,120 260,235" -draw "line 120,120 90,235"

# Skier two: downhill.
draw bitm_skier2 360 260 \
  -stroke '#8080ff' -draw "line 10,120 350,250" \
  -stroke black -fill '#ffd0a0' -draw "circle 150,60 150,38" -fill none -strokewidth 9 \
  -draw "line 160,85 180,140" -draw "polyline 180,140 150,170 200,200" -draw "polyline 170,100 220,120" \
  -stroke '#c00000' -strokewidth 5 -draw "line 110,190 290,225"

# Tennis: racket and ball.
draw bitm_tennis 300 260 \
  -stroke '#0000a0' -draw "ellipse 130,100 65,85 0,360" -draw "line 130,185 130,250" \
  -strokewidth 2 -draw "line 90,40 90,160" -draw "line 130,15 130,185" -draw "line 170,40 170,160" \
  -draw "line 70,60 190,60" -draw "line 65,100 195,100" -draw "line 70,140 190,140" \
  -strokewidth 4 -stroke '#808000' -fill '#d0ff00' -draw "circle 240,190 240,165"

# Table tennis: bat, net and ball.
draw bitm_pingpong 320 240 \
  -stroke black -fill '#d00000' -draw "circle 110,100 110,40" -fill '#804000' -draw "rectangle 100,160 120,220" \
  -fill none -stroke '#006000' -draw "line 170,200 310,200" -draw "line 240,160 240,200" \
  -stroke black -fill white -draw "circle 250,90 250,75"

# Football: a ball before a goal.
draw bitm_soccer 360 260 \
  -stroke black -strokewidth 6 -draw "line 40,200 40,40" -draw "line 40,40 320,40" -draw "line 320,40 320,200" \
  -strokewidth 2 -stroke '#808080' -draw "line 40,80 320,80" -draw "line 40,120 320,120" -draw "line 40,160 320,160" \
  -draw "line 100,40 100,200" -draw "line 180,40 180,200" -draw "line 260,40 260,200" \
  -strokewidth 5 -stroke black -fill white -draw "circle 180,190 180,140" \
  -fill black -draw "polygon 180,170 199,184 192,206 168,206 161,184"
