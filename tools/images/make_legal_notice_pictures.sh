#!/bin/sh
# Draws the header picture of the registration (a contract sheet with a paragraph sign, the
# picture of every tenant without one of its own) and its wide-window variant into
# assets/images/header (run once; the files are committed). Needs ImageMagick.
set -eu
here="$(dirname "$0")"
header="$here/../../assets/images/header"
font="$here/../../assets/fonts/FiraSansCondensed-latin-700.ttf"
draw() { # width height file
  w=$1 h=$2
  s=$(echo "$h / 600" | bc -l)
  px() { printf '%.0f' "$(echo "$1 * $s" | bc -l)"; }
  cx=$(printf '%.0f' "$(echo "$w * 0.66" | bc -l)")
  x0=$((cx - $(px 170))) x1=$((cx + $(px 170))) y0=$(px 70) y1=$(px 560)
  lines=""
  for i in 0 1 2 3 4 5 6; do
    y=$((y0 + $(px 190) + i * $(px 44)))
    end=$((x1 - $(px 40) - (i % 3) * $(px 60)))
    lines="$lines -draw \"line $((x0 + $(px 40))),$y $end,$y\""
  done
  eval convert -size "${w}x${h}" gradient:'#6f8fa8'-'#3f5a72' \
    -fill "'rgba(255,214,102,0.65)'" -stroke none -draw "\"circle $(px 260),$(px 330) $(px 260),$(px 200)\"" \
    -fill "'rgba(255,255,255,0.35)'" -draw "\"circle $(px 420),$(px 150) $(px 420),$(px 95)\"" \
    -fill "'rgba(255,255,255,0.92)'" -draw "\"roundrectangle $x0,$y0 $x1,$y1 $(px 18),$(px 18)\"" \
    -stroke "'rgba(110,135,160,0.8)'" -strokewidth "$(px 9)" $lines -stroke none \
    -fill "'rgba(90,120,150,0.9)'" -font "$font" -pointsize "$(px 120)" -gravity northwest \
    -annotate "+$((cx - $(px 30)))+$(px 70)" "'§'" \
    -blur 0x1 -quality 82 -interlace Plane "$3"
}
draw 1200 600 "$header/legal_notice.jpg"
draw 1920 640 "$header/legal_notice_desktop.jpg"
