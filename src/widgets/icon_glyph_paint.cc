#include "src/widgets/icon_glyph_paint.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <map>
#include <utility>

#include "mensalo/ui/fonts.h"
#include "src/themes/color.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

void paintIconGlyph(const Cairo::RefPtr<Cairo::Context>& cr, char32_t codepoint, int size,
                    Color color, double cx, double cy) {
  if (codepoint == 0) return;
  // Each glyph is shaped once per size for the process (UI thread only): a page draws dozens of
  // the same few.
  static std::map<std::pair<char32_t, int>, PangoLayout*> shaped;
  PangoLayout*& layout = shaped[{codepoint, size}];
  if (layout == nullptr) {
    ui::registerAppFonts();
    char text[8] = {};
    g_unichar_to_utf8(static_cast<gunichar>(codepoint), text);
    layout = pango_cairo_create_layout(cr->cobj());
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, ui::kIconFontFamily);
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text, -1);
  } else {
    pango_cairo_update_layout(cr->cobj(), layout);
  }
  PangoRectangle ink;
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  setSourceColor(cr, color);
  // The em box is centred, not the ink, so that glyphs of one size line up with each other.
  cr->move_to(cx - logical.width / 2.0 - logical.x, cy - logical.height / 2.0 - logical.y);
  pango_cairo_show_layout(cr->cobj(), layout);
}

}  // namespace mensalo
