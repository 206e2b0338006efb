#!/bin/sh
# Draws the picture over the home's column of today's orders (two plates and cutlery) into
# assets/images/header (run once; the file is committed). Needs ImageMagick.
set -eu
out="$(dirname "$0")/../../assets/images/header/dashboard_orders.jpg"
convert -size 1280x720 gradient:'#f6efe2'-'#e8d9bf' \
  -fill '#ffffff' -stroke '#d9c7a5' -strokewidth 6 -draw "circle 420,380 420,150" -draw "circle 860,380 860,200" \
  -fill '#f3e3c3' -stroke none -draw "circle 420,380 420,210" -draw "circle 860,380 860,250" \
  -fill '#c9a66b' -draw "circle 380,350 380,300" -draw "circle 470,410 470,370" -fill '#7fa35a' -draw "circle 440,320 440,290" -draw "circle 360,430 360,405" \
  -fill '#d9773b' -draw "ellipse 860,380 90,55 0,360" -fill '#7fa35a' -draw "circle 900,330 900,305" -draw "circle 820,430 820,408" \
  -stroke '#a8916a' -strokewidth 14 -draw "line 150,170 150,600" -draw "line 1130,170 1130,600" \
  -stroke '#a8916a' -strokewidth 8 -draw "line 125,170 125,300" -draw "line 175,170 175,300" \
  -blur 0x1 -quality 82 -interlace Plane "$out"
