#!/usr/bin/env bash
# Turns the pinned web fonts into TTF files (Pango reads no WOFF) and copies them with their
# licences into assets/fonts (the icon font through subset_icons.sh). Needs: npm install here,
# Debian's woff2, fonttools and fonts-noto-core.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../assets/fonts"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

fira="$here/node_modules/@fontsource/fira-sans-condensed"
for subset in latin cyrillic; do
  for weight in 400 600 700; do
    src="$fira/files/fira-sans-condensed-$subset-$weight-normal.woff2"
    cp "$src" "$work/"
    woff2_decompress "$work/$(basename "$src")"
    cp "$work/fira-sans-condensed-$subset-$weight-normal.ttf" "$out/FiraSansCondensed-$subset-$weight.ttf"
  done
done
cp "$fira/LICENSE" "$out/FiraSansCondensed-OFL.txt"

symbols="$here/node_modules/@material-symbols/font-400"
cp "$symbols/material-symbols-outlined.woff2" "$work/"
woff2_decompress "$work/material-symbols-outlined.woff2"
cp "$work/material-symbols-outlined.ttf" "$here/MaterialSymbolsOutlined-full.ttf"
"$here/subset_icons.sh"
cp "$symbols/LICENSE" "$out/MaterialSymbols-LICENSE.txt"

# Debian 12 ships Noto Sans without its condensed faces; the regular and bold faces stand in.
noto=/usr/share/fonts/truetype/noto
cp "$noto/NotoSans-Regular.ttf" "$noto/NotoSans-Bold.ttf" "$out/"
zcat -f /usr/share/doc/fonts-noto-core/copyright > "$out/NotoSans-copyright.txt"
