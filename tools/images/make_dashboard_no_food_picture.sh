#!/bin/sh
# Draws the home picture of the vik edition's food card (an empty plate between fork and knife on
# the edition's green) into assets/images/header (run once; the file is committed). Needs
# ImageMagick.
set -eu
out="$(dirname "$0")/../../assets/images/header/dashboard_no_food.jpg"
convert -size 1280x720 gradient:'#eef6e2'-'#d3e6b4' \
  -fill '#8ab43e' -stroke none -draw "circle 1120,120 1120,330" -fill '#0073b1' -draw "circle 140,640 140,820" \
  -fill '#ffffff' -stroke '#b9d08f' -strokewidth 8 -draw "circle 640,370 640,120" \
  -fill '#f4f9ec' -stroke '#d3e2b8' -strokewidth 4 -draw "circle 640,370 640,195" \
  -stroke '#7d8c6a' -strokewidth 16 -draw "line 300,190 300,560" -draw "line 980,190 980,560" \
  -stroke '#7d8c6a' -strokewidth 9 -draw "line 272,190 272,300" -draw "line 300,190 300,300" -draw "line 328,190 328,300" \
  -stroke none -fill '#7d8c6a' -draw "roundrectangle 962,190 1002,380 18,18" \
  -blur 0x1 -quality 82 -interlace Plane "$out"
