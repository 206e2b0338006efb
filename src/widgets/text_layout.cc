/*
 * Turns a theme text style into Pango fonts, layouts and label attributes. fontFor() is the common
 * base: layoutFor() uses it for text drawn by hand, applyTextStyle() for labels. Sizes carry the
 * factor from textScaleFactor(), which applyTextStyle() looks up itself and the other two take as
 * an argument.
 */
#include "src/widgets/text_layout.h"

#include "src/widgets/text_line_height.h"

#include <gtkmm/label.h>

#include <algorithm>

#include "mensalo/ui/fonts.h"

namespace mensalo {

double textScaleFactor(const Gtk::Widget& widget) {
  GdkScreen* screen = gtk_widget_get_screen(const_cast<GtkWidget*>(widget.gobj()));
  const double resolution = screen != nullptr ? gdk_screen_get_resolution(screen) : -1;
  // GDK reports -1 when no resolution is set, which gives 1. 120 dpi gives 1.25, and 72 dpi is
  // raised to 1.
  return resolution > 0 ? std::max(1.0, resolution / 96.0) : 1.0;
}

Pango::FontDescription fontFor(const TextStyle& style, const Theme& theme, double scale) {
  const std::string family = style.fontFamily ? *style.fontFamily : theme.fontFamily;
  ui::FontFace face = ui::resolveFontFace(family, style.fontWeight.value_or(400));
  Pango::FontDescription font;
  font.set_family(face.family + "," + ui::kFallbackFontFamily);
  font.set_weight(static_cast<Pango::Weight>(face.weight));
  // An absolute size is in device units, not points, so Pango applies no dpi of its own: 14 at
  // scale 1.25 is 17.5 px, or 17920 Pango units.
  font.set_absolute_size(style.fontSize.value_or(14) * scale * PANGO_SCALE);
  if (style.italic && *style.italic) font.set_style(Pango::STYLE_ITALIC);
  return font;
}

Glib::RefPtr<Pango::Layout> layoutFor(Gtk::Widget& widget, const std::string& text,
                                      const TextStyle& style, const Theme& theme, double scale) {
  Glib::RefPtr<Pango::Layout> layout = widget.create_pango_layout(text);
  layout->set_font_description(fontFor(style, theme, scale));
  return layout;
}

void applyTextStyle(Gtk::Label& label, const TextStyle& style, const Theme& theme,
                    std::optional<Color> color) {
  Pango::AttrList attributes;
  Pango::AttrFontDesc font =
      Pango::Attribute::create_attr_font_desc(fontFor(style, theme, textScaleFactor(label)));
  attributes.insert(font);
  if (style.letterSpacing && *style.letterSpacing != 0) {
    Pango::AttrInt spacing = Pango::Attribute::create_attr_letter_spacing(
        static_cast<int>(*style.letterSpacing * PANGO_SCALE));
    attributes.insert(spacing);
  }
  // The argument wins over the style's own colour; with neither, no colour attribute is set.
  if (!color) color = style.color;
  if (color) {
    // Widens 8 bits to 16 so that 255 becomes exactly 65535.
    auto channel = [](int c) { return static_cast<guint16>(c * 257); };
    Pango::AttrColor fg = Pango::Attribute::create_attr_foreground(
        channel(color->red()), channel(color->green()), channel(color->blue()));
    attributes.insert(fg);
    if (color->alpha() < 255) {
      Pango::AttrInt alpha = Pango::Attribute::create_attr_foreground_alpha(
          static_cast<guint16>(color->alpha() * 257));
      attributes.insert(alpha);
    }
  }
  // Replaces the label's whole list, so it must come before applyLineHeight(), which adds to that
  // list.
  label.set_attributes(attributes);
  applyLineHeight(label, style, textScaleFactor(label));
}

Gtk::Label* makeStyledLabel(const std::string& text, const TextStyle& style, const Theme& theme,
                            std::optional<Color> color) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  applyTextStyle(*label, style, theme, color);
  return label;
}

}  // namespace mensalo
