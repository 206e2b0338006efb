#!/usr/bin/env bash
# Makes assets/fonts/MaterialSymbolsOutlined.ttf from the whole icon font kept here: only the
# glyphs src/extensions/icon_glyphs.h names, with their fill axis (a filled star is the same glyph
# at FILL 1), without the ligature tables (the program draws icons by code point). The whole font
# is 1.6 MB that every start mapped and read; the subset is a few kB. Run it after adding an icon
# there. Needs Debian's fonttools.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
codepoints="$(grep -o 'char32_t k[A-Za-z0-9]* = 0x[0-9A-Fa-f]*' "$root/src/extensions/icon_glyphs.h" |
  sed 's/.*= //' | sort -u | paste -sd, -)"
pyftsubset "$here/MaterialSymbolsOutlined-full.ttf" --unicodes="$codepoints" --layout-features='' \
  --no-hinting --name-IDs='*' --output-file="$root/assets/fonts/MaterialSymbolsOutlined.ttf"
