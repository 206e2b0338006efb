/*
 * Supplies the building pieces of information pages: text styles, labels, links, icons, loading
 * placeholders and small layouts. A style is completed by styled() and turned into CSS by label(),
 * on which the selectable and link labels build. The widgets are managed, so the container they
 * are added to owns them. Colours are taken from the theme or the arguments when a piece is built,
 * so a caller has to pass the theme in force at that time.
 */
#include "src/widgets/information_parts.h"

#include <glibmm/markup.h>
#include <gtkmm/bin.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "mensalo/ui/icon_glyph.h"
#include "src/config/tenant_config.h"
#include "src/services/url_service.h"
#include "src/themes/theme.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/accessible_name.h"
#include "src/widgets/card_button.h"
#include "src/widgets/shimmer_loading.h"
#include "src/widgets/widget_theme.h"

namespace mensalo::information {

// The theme's font only fills a gap, so a base that names a family keeps it, while a given colour
// or weight replaces the base's. The base is a copy, which leaves the theme's own style unchanged.
TextStyle styled(const Theme& theme, TextStyle base, std::optional<Color> color,
                 std::optional<int> weight) {
  if (!base.fontFamily) base.fontFamily = theme.fontFamily;
  if (color) base.color = color;
  if (weight) base.fontWeight = weight;
  return base;
}

Gtk::Label* label(const std::string& text, const TextStyle& style, const std::string& name) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  if (!name.empty()) l->set_name(name);
  l->set_xalign(0);
  l->set_line_wrap(true);
  // Breaks inside a word only when the word does not fit on a line, so a long address cannot force
  // the label wide.
  l->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  setWidgetCss(*l, textStyleCss(style));
  return l;
}

Gtk::Label* selectableLabel(const std::string& text, const TextStyle& style,
                            const std::string& name) {
  Gtk::Label* l = label(text, style, name);
  // Has to come before can_focus is cleared, because turning selection on makes the label
  // focusable.
  l->set_selectable(true);
  // Selectable labels take the focus by default; the controls alone make the Tab order.
  l->set_can_focus(false);
  return l;
}

// Pango may put a hyphen where it breaks a word, and in an address that would read as part of it.
// A new attribute covers the whole text. The list takes over the attribute and the label holds its
// own reference to the list, so only the list is released here.
void keepWithoutHyphens(Gtk::Label& label) {
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
  gtk_label_set_attributes(label.gobj(), attributes);
  pango_attr_list_unref(attributes);
}

Gtk::Label* linkLabel(const std::string& text, const TextStyle& style,
                      const std::optional<std::string>& url, const std::string& name) {
  // Without an address the text stays selectable but is no link, and Tab passes it by.
  if (!url) return selectableLabel(text, style, name);
  Gtk::Label* l = label(text, style, name);
  // An ampersand or angle bracket in the address or the text would break the markup, so both are
  // escaped.
  l->set_markup("<a href=\"" + Glib::Markup::escape_text(*url) + "\">" +
                Glib::Markup::escape_text(text) + "</a>");
  l->set_track_visited_links(false);
  // Selectable, it keeps the focus a link needs to be reached by Tab.
  l->set_selectable(true);
  setWidgetCss(*l, textStyleCss(style) + "text-decoration-line: underline;");
  keepWithoutHyphens(*l);
  // The address checked by the URL policy is opened, never what the markup says.
  l->signal_activate_link().connect(
      [url = *url](const Glib::ustring&) {
        unawaited(UrlService::open(url));
        // True ends the signal here. Connected with false as the last argument, the handler runs
        // before GTK's own, which would otherwise open the address from the markup.
        return true;
      },
      false);
  return l;
}

// In a dark theme links have the onSurface colour, so the underline has to set them apart. In a
// light theme Tenant::orv takes the primary colour, and other tenants the brand's
// secondaryTextColor or, with no brand colour, the scheme's secondary.
TextStyle linkStyle(const Theme& theme, Tenant tenant) {
  const ColorScheme& scheme = theme.colorScheme;
  Color link = scheme.onSurface;
  if (!theme.isDark()) {
    link = tenant == Tenant::orv
               ? scheme.primary
               : (theme.brandColor ? theme.brandColor->secondaryTextColor : scheme.secondary);
  }
  return styled(theme, theme.textTheme.bodyMedium, link);
}

ui::IconGlyph* glyph(char32_t codepoint, int size, Color color) {
  auto* g = Gtk::make_managed<ui::IconGlyph>(codepoint, size);
  g->setColor(toRgba(color));
  return g;
}

Gtk::Box* column(int spacing) {
  return Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, spacing);
}

Gtk::Box* row(int spacing) {
  return Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, spacing);
}

Gtk::Widget* avatar(char32_t icon, Color circle, Color iconColor, int size) {
  auto* area = Gtk::make_managed<Gtk::DrawingArea>();
  area->set_size_request(size, size);
  area->signal_draw().connect([circle, size](const Cairo::RefPtr<Cairo::Context>& cr) {
    cr->arc(size / 2.0, size / 2.0, size / 2.0, 0, 2 * M_PI);
    setSourceColor(cr, circle);
    cr->fill();
    return false;
  });
  auto* holder = Gtk::make_managed<Gtk::Overlay>();
  holder->add(*area);
  // Three fifths of the circle in whole numbers: a size of 40 gives a glyph of 24.
  auto* g = glyph(icon, size * 3 / 5, iconColor);
  g->set_halign(Gtk::ALIGN_CENTER);
  g->set_valign(Gtk::ALIGN_CENTER);
  holder->add_overlay(*g);
  // Keeps the holder from being stretched in a taller row; the circle is drawn from size, not from
  // the allocation, and the centred glyph would otherwise slip off it.
  holder->set_valign(Gtk::ALIGN_CENTER);
  return holder;
}

Gtk::Widget* placeholderTile(const Theme& theme, char32_t avatarIcon, int bodyLines,
                             std::optional<char32_t> trailingIcon, const std::string& name,
                             const std::string& accessibleName) {
  const Color shade = theme.colorScheme.surfaceContainerLow;
  const Color bars = theme.colorScheme.surfaceContainerHighest;
  auto* tile = row(16);
  tile->property_margin_start() = 16;
  tile->property_margin_end() = 24;
  tile->property_margin_top() = 12;
  tile->property_margin_bottom() = 12;
  // The two shades change places here: the circle has the colour of the bars, and the icon the
  // paler role of the surface.
  tile->pack_start(*avatar(avatarIcon, bars, shade), false, false);
  auto* texts = column(8);
  texts->set_valign(Gtk::ALIGN_CENTER);
  texts->pack_start(*ShimmerLoading::withHeadline(bars), false, false);
  if (bodyLines > 0)
    texts->pack_start(*ShimmerLoading::withBodyText(bars, bodyLines), false, false);
  // Only the texts expand, so the bars fill what the avatar and the trailing icon leave.
  tile->pack_start(*texts, true, true);
  if (trailingIcon) {
    auto* icon = glyph(*trailingIcon, 24, bars);
    icon->set_valign(Gtk::ALIGN_CENTER);
    tile->pack_end(*icon, false, false);
  }
  auto* card = Gtk::make_managed<CardButton>(Gtk::make_managed<ShimmerLoading>(tile));
  card->set_name(name);
  // The bars hold no text that could be read out, so the card itself carries the name.
  setAccessibleName(*card, accessibleName);
  return card;
}

namespace {

// A bin, not a box: it places its child itself, and a box left unallocated by its own layout
// draws its (unplaced) style box with negative dimensions.
class AtMostWide : public Gtk::Bin {
 public:
  AtMostWide(Gtk::Widget* child, int maxWidth) : child_(child), maxWidth_(maxWidth) {
    set_has_window(false);
    add(*child);
    // Only as wide as its limit: an expanding child does not make it take more.
    set_hexpand(false);
  }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override {
    return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
  }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    child_->get_preferred_width(minimum, natural);
    // The child's minimum wins over the limit: with a limit of 600, a minimum of 100 and a natural
    // width of 900 give 600, but a minimum of 700 gives 700.
    natural = std::max(minimum, std::min(natural, maxWidth_));
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    // Measured at the width the child will really get; at the full width, wrapping text would
    // report too few lines and be cut off.
    child_->get_preferred_height_for_width(innerWidth(width), minimum, natural);
  }
  void on_size_allocate(Gtk::Allocation& allocation) override {
    set_allocation(allocation);
    Gtk::Allocation inner = allocation;
    inner.set_width(innerWidth(allocation.get_width()));
    if (get_direction() == Gtk::TEXT_DIR_RTL) {
      // Keeps the child at the start edge, which is the right one here: 600 wide in an allocation
      // of 900 at x = 0, it moves to x = 300.
      inner.set_x(allocation.get_x() + allocation.get_width() - inner.get_width());
    }
    child_->size_allocate(inner);
  }

 private:
  // Measuring and placing both use this width, so the height asked for fits the width given.
  int innerWidth(int width) const {
    int minimum = 0, natural = 0;
    child_->get_preferred_width(minimum, natural);
    return std::max(minimum, std::min(width, maxWidth_));
  }

  Gtk::Widget* child_;
  int maxWidth_;
};

}  // namespace

Gtk::Widget* atMostWide(Gtk::Widget* child, int maxWidth) {
  return Gtk::make_managed<AtMostWide>(child, maxWidth);
}

// Splits a row into equal columns: with columns = 5 and labelShare = 2 the label spans two and the
// value three. labelShare has to lie between 1 and columns - 1, since a grid child must span at
// least one column.
Gtk::Widget* labelledRow(Gtk::Widget* label, Gtk::Widget* value, int columns, int labelShare,
                         int spacing, const std::string& name) {
  auto* grid = Gtk::make_managed<Gtk::Grid>();
  grid->set_name(name);
  grid->set_column_homogeneous(true);
  grid->set_column_spacing(spacing);
  label->set_hexpand(true);
  value->set_hexpand(true);
  value->set_halign(Gtk::ALIGN_END);
  grid->attach(*label, 0, 0, labelShare, 1);
  grid->attach(*value, labelShare, 0, columns - labelShare, 1);
  return grid;
}

std::string websiteForDisplay(const std::string& website) {
  // The first match of "(https?://|/)", read from the left.
  for (std::size_t i = 0; i < website.size(); ++i) {
    // Reading from the left meets a scheme's first letter before its slashes, so the scheme goes
    // as a whole. Only one match is removed: after a scheme, later slashes stay, while "host/"
    // becomes "host".
    for (std::string_view prefix : {"http://", "https://", "/"}) {
      // Near the end compare() takes only the characters that are left, so a prefix longer than
      // the rest simply does not match.
      if (website.compare(i, prefix.size(), prefix) == 0) {
        return website.substr(0, i) + website.substr(i + prefix.size());
      }
    }
  }
  return website;
}

std::string legalHeaderImage(const TenantConfig& config) {
  return config.branding.legalHeaderImage.value_or("assets/images/header/help.jpg");
}

}  // namespace mensalo::information
