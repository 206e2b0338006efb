#include "mensalo/ui/icon_glyph.h"

#include <gtkmm/stylecontext.h>
#include <pango/pangocairo.h>

#include <string>

#include "mensalo/ui/fonts.h"

namespace mensalo::ui {

IconGlyph::IconGlyph(char32_t codepoint, int size) : codepoint_(codepoint), size_(size) {
  // Drawn into its parent's window: a window of its own costs the display server and the
  // toolkit a window per icon, for nothing it takes.
  set_has_window(false);
  registerAppFonts();
}

void IconGlyph::setCodepoint(char32_t codepoint) {
  codepoint_ = codepoint;
  queue_draw();
}

void IconGlyph::setSize(int size) {
  size_ = size;
  queue_resize();
}

void IconGlyph::setColor(const Gdk::RGBA& color) {
  color_ = color;
  hasColor_ = true;
  queue_draw();
}

void IconGlyph::setFill(double fill) {
  fill_ = fill;
  queue_draw();
}

void IconGlyph::unsetColor() {
  hasColor_ = false;
  queue_draw();
}

bool IconGlyph::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (codepoint_ == 0) return true;
  char text[8] = {};
  g_unichar_to_utf8(static_cast<gunichar>(codepoint_), text);
  PangoLayout* layout = pango_cairo_create_layout(cr->cobj());
  layOutIconUnhinted(layout, cr->cobj());
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, kIconFontFamily);
  pango_font_description_set_absolute_size(font, size_ * PANGO_SCALE);
  if (fill_ > 0) {
    // Written without the locale's decimal comma.
    char number[G_ASCII_DTOSTR_BUF_SIZE];
    const std::string variations =
        std::string("FILL=") + g_ascii_dtostr(number, sizeof number, fill_);
    pango_font_description_set_variations(font, variations.c_str());
  }
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, text, -1);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  Gdk::RGBA color = hasColor_ ? color_ : get_style_context()->get_color(get_state_flags());
  cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha());
  // Centre the em box, not the ink, so glyphs of one size line up with each other.
  double x = (get_allocated_width() - logical.width) / 2.0 - logical.x;
  double y = (get_allocated_height() - logical.height) / 2.0 - logical.y;
  cr->move_to(x, y);
  pango_cairo_show_layout(cr->cobj(), layout);
  g_object_unref(layout);
  return true;
}

void IconGlyph::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = size_;
}

void IconGlyph::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = size_;
}

}  // namespace mensalo::ui
