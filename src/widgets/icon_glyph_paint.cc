#include "src/widgets/icon_glyph_paint.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <map>
#include <tuple>

#include "mensalo/ui/fonts.h"
#include "src/themes/color.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

void paintIconGlyph(const Cairo::RefPtr<Cairo::Context>& cr, char32_t codepoint, int size,
                    Color color, double cx, double cy) {
  if (codepoint == 0) return;
  // Each glyph is shaped once per size and font options (hinting, antialiasing) of the surfaces
  // it is drawn on, for the process (UI thread only): a page draws dozens of the same few, onto
  // the window and onto the pictures its scroll views keep, and fitting one layout to each
  // surface in turn shaped it anew at every drawing.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_surface_get_font_options(cairo_get_target(cr->cobj()), options);
  const unsigned long optionsHash = cairo_font_options_hash(options);
  cairo_font_options_destroy(options);
  static std::map<std::tuple<char32_t, int, unsigned long>, PangoLayout*> shaped;
  PangoLayout*& layout = shaped[{codepoint, size, optionsHash}];
  if (layout == nullptr) {
    ui::registerAppFonts();
    char text[8] = {};
    g_unichar_to_utf8(static_cast<gunichar>(codepoint), text);
    layout = pango_cairo_create_layout(cr->cobj());
    ui::layOutIconUnhinted(layout, cr->cobj());
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, ui::kIconFontFamily);
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text, -1);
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
