#pragma once

#include <cairomm/context.h>

namespace mensalo {

struct Color;

// One glyph of the icon font, size px, its em box centred on (cx, cy), as ui::IconGlyph draws it:
// for a control that draws its icon itself instead of holding an IconGlyph child (a page holds
// dozens of such controls, and every child widget costs its style, size and drawing each frame).
void paintIconGlyph(const Cairo::RefPtr<Cairo::Context>& cr, char32_t codepoint, int size,
                    Color color, double cx, double cy);

}  // namespace mensalo
