#!/usr/bin/env bash
# Makes assets/fonts/MaterialSymbolsOutlined.ttf from the whole icon font kept here: only the
# glyphs src/extensions/icon_glyphs.h names, outlined (FILL 0), without the ligature tables (the
# program draws icons by code point). The whole font is 1.6 MB that every start mapped and read;
# the subset is a few kB. Run it after adding an icon there. Needs Debian's fonttools.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
codepoints="$(grep -o 'char32_t k[A-Za-z0-9]* = 0x[0-9A-Fa-f]*' "$root/src/extensions/icon_glyphs.h" |
  sed 's/.*= //' | sort -u | paste -sd, -)"
fonttools varLib.instancer "$here/MaterialSymbolsOutlined-full.ttf" FILL=0 -o "$work/outlined.ttf"
pyftsubset "$work/outlined.ttf" --unicodes="$codepoints" --layout-features='' --no-hinting \
  --name-IDs='*' --output-file="$root/assets/fonts/MaterialSymbolsOutlined.ttf"
