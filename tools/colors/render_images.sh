#!/usr/bin/env bash
# Copies the tenant logos (SVG) into assets/images and renders the raster images from the
# drawings in artwork/. Needs the Debian development packages of librsvg, GTK 3 and fontconfig.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
images="$root/assets/images"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
gcc -O1 -o "$work/svg_to_png" "$here/svg_to_png.c" \
  $(pkg-config --cflags --libs librsvg-2.0 gdk-3.0 fontconfig)
render() { "$work/svg_to_png" "$root/assets/fonts" "$here/artwork/$1.svg" "$images/$2" "$3"; }

for t in orv plattora vik; do
  mkdir -p "$images/$t"
  cp "$here/artwork/${t}_logo.svg" "$images/$t/logo.svg"
  cp "$here/artwork/${t}_logo.svg" "$images/$t/header_logo.svg"
  # vik has no raster login logo: in dark mode its vector logo is recoloured instead.
  [ "$t" = vik ] || render "${t}_logo" "$t/login_logo.png" 720
  render "${t}_login_background" "$t/login_background.png" 1600
  render "${t}_legal_header" "$t/legal_header.png" 1200
done
render vik_login_background_mobile vik/login_background_mobile.png 720
# Only vik has a registration header of its own.
render vik_registration_header vik/registration_header.png 1200
# plattora's white logo for the dark theme, as a drawing and as the raster login logo.
cp "$here/artwork/plattora_logo_white.svg" "$images/plattora/logo_white.svg"
render plattora_logo_white plattora/login_logo_dark.png 720
mkdir -p "$images/header"
render no_news header/no_news.jpg 1200
