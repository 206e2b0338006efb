/*
 * Builds the row that fills a card button: a leading widget, title over subtitle, and a trailing
 * widget, packed into a horizontal box entirely by the constructor. For each of these slots a
 * widget given by the caller wins over the one built here from an icon or a text. Colours and text
 * styles are read from the current theme during construction, so the tile keeps the look it was
 * built with. The helpers above the constructor pick the list-tile theme and turn it into label
 * styles.
 */
#include "src/widgets/card_button_list_tile.h"

#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <algorithm>
#include <cmath>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/card_button.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

// The first level that has a list-tile theme is taken whole: the variant's, then the card-button
// extension's, then the general one. Nothing is merged, so a field left empty in the variant's
// theme is not looked up further down.
ListTileThemeData tileThemeOf(CardButtonVariant variant) {
  const Theme& theme = WidgetTheme::current();
  const CardButtonVariantThemeData* style = CardButton::variantStyle(variant);
  if (style != nullptr && style->listTileTheme) return *style->listTileTheme;
  if (theme.cardButton) return theme.cardButton->listTileTheme;
  return theme.listTileTheme;
}

// The style's own family and colour win; the theme's family and `color` only fill gaps. With no
// style at all, the result carries just those two.
std::string styleCss(std::optional<TextStyle> style, std::optional<Color> color) {
  const Theme& theme = WidgetTheme::current();
  TextStyle s = style.value_or(TextStyle{});
  if (!s.fontFamily) s.fontFamily = theme.fontFamily;
  if (color && !s.color) s.color = color;
  return textStyleCss(s);
}

Gtk::Label* oneLine(const std::string& text, const char* name) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_name(name);
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->set_single_line_mode(true);
  return label;
}

}  // namespace

CardButtonListTile::CardButtonListTile(const CardButtonListTileParams& p)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 16) {
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  const CardButtonVariantThemeData* style = CardButton::variantStyle(p.variant);
  const ListTileThemeData tileTheme = tileThemeOf(p.variant);

  set_name(p.listTileKey.empty() ? "card_button_list_tile" : p.listTileKey);
  EdgeInsets padding =
      p.contentPadding.value_or(tileTheme.contentPadding.value_or(EdgeInsets{16, 8, 24, 8}));
  // Left and right become start and end, so they swap sides in a right-to-left layout. Margins are
  // added outside the size request, hence the subtraction below: a minimum of 56 with 8 above and
  // 8 below requests 40.
  property_margin_start() = static_cast<int>(padding.left);
  property_margin_end() = static_cast<int>(padding.right);
  property_margin_top() = static_cast<int>(padding.top);
  property_margin_bottom() = static_cast<int>(padding.bottom);
  // Paddings taller than the minimum height leave no minimum at all.
  set_size_request(-1, std::max(0, static_cast<int>(tileTheme.minTileHeight.value_or(56)) -
                                       static_cast<int>(padding.top + padding.bottom)));

  Gtk::Widget* leading = p.leading;
  if (leading == nullptr && p.icon) {
    Color circle =
        style && style->iconBackgroundColor ? *style->iconBackgroundColor : scheme.primary;
    Color iconColor = style && style->iconColor ? *style->iconColor : scheme.onPrimary;
    auto* area = Gtk::make_managed<Gtk::DrawingArea>();
    area->set_name("card_button_leading_circle");
    area->set_size_request(40, 40);
    // The colour is captured by value because the handler runs long after the constructor's locals
    // are gone.
    area->signal_draw().connect([circle](const Cairo::RefPtr<Cairo::Context>& cr) {
      cr->arc(20, 20, 20, 0, 2 * M_PI);
      setSourceColor(cr, circle);
      cr->fill();
      return false;
    });
    // The circle's area sets the size, and the glyph floats centred over it: 24 in 40 leaves 8 on
    // each side.
    auto* holder = Gtk::make_managed<Gtk::Overlay>();
    holder->add(*area);
    auto* glyph = Gtk::make_managed<ui::IconGlyph>(*p.icon, 24);
    glyph->setColor(toRgba(iconColor));
    glyph->set_halign(Gtk::ALIGN_CENTER);
    glyph->set_valign(Gtk::ALIGN_CENTER);
    holder->add_overlay(*glyph);
    leading = holder;
  }
  if (leading != nullptr) {
    leading->set_valign(Gtk::ALIGN_CENTER);
    pack_start(*leading, false, false);
  }

  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->set_valign(Gtk::ALIGN_CENTER);
  Gtk::Widget* title = p.title;
  if (title == nullptr && p.titleText) {
    title = oneLine(*p.titleText, "card_button_title");
    setWidgetCss(*title, styleCss(tileTheme.titleTextStyle, tileTheme.textColor));
  }
  Gtk::Widget* subtitle = p.subtitle;
  if (subtitle == nullptr && p.subtitleText) {
    subtitle = oneLine(*p.subtitleText, "card_button_subtitle");
    setWidgetCss(*subtitle, styleCss(tileTheme.subtitleTextStyle, tileTheme.textColor));
  }
  if (title != nullptr) texts->pack_start(*title, false, false);
  if (subtitle != nullptr) texts->pack_start(*subtitle, false, false);
  // Packed even when it holds no text, since its expansion is what pushes the trailing widget to
  // the far edge.
  pack_start(*texts, true, true);

  Gtk::Widget* trailing = p.trailing;
  // The chevron needs a tap action, while a trailing widget from the caller is shown without one.
  if (trailing == nullptr && p.showTrailingChevron && p.onTap) {
    bool rtl = Gtk::Widget::get_default_direction() == Gtk::TEXT_DIR_RTL;
    auto* chevron =
        Gtk::make_managed<ui::IconGlyph>(rtl ? icons::kChevronLeft : icons::kChevronRight, 24);
    chevron->set_name("card_button_chevron");
    chevron->setColor(toRgba(style && style->chevronColor ? *style->chevronColor : scheme.primary));
    trailing = chevron;
  }
  if (trailing != nullptr) {
    trailing->set_valign(Gtk::ALIGN_CENTER);
    pack_end(*trailing, false, false);
  }
  // A disabled tile is greyed, but taps still reach the card.
  set_sensitive(p.enabled.value_or(true));
}

}  // namespace mensalo
