/*
 * Shows the cart's state as one button whose look depends on the entry count, the setting that
 * switches the cart off, the tenant and the theme. The constructor creates the widgets once; after
 * that each new count, settings change or theme change ends in rebuild(), which derives colours,
 * texts, sizes and the accessible name again. attach() subscribes to the settings as soon as a
 * ServiceProvider can be reached from the widget. The count circle is painted by hand from the
 * same state, so rebuild() also asks for a redraw.
 */
#include "src/screens/cart/cart_status_button.h"

#include <atk/atk.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <cmath>

#include "mensalo/router/router.h"
#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/color_contrast.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/settings.h"
#include "src/provider/service_provider.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/cart_count_watch.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

// The list tile's own title style wins over titleSmall. A style without a font family gets the
// theme's.
TextStyle titleStyle(const Theme& theme) {
  TextStyle style = theme.listTileTheme.titleTextStyle.value_or(theme.textTheme.titleSmall);
  if (!style.fontFamily) style.fontFamily = theme.fontFamily;
  return style;
}

TextStyle subtitleStyle(const Theme& theme) {
  TextStyle style = theme.listTileTheme.subtitleTextStyle.value_or(theme.textTheme.bodySmall);
  if (!style.fontFamily) style.fontFamily = theme.fontFamily;
  style.height = 1.0;
  return style;
}

double titleFontSize(const Theme& theme) {
  return titleStyle(theme).fontSize.value_or(14);
}

// With neither size nor height in the theme this is 14 * 1.1 = 15.4 pixels, which rebuild() rounds
// up to 16.
double titleLineHeight(const Theme& theme) {
  return titleFontSize(theme) * titleStyle(theme).height.value_or(1.1);
}

void setAccessibleName(Gtk::Widget& widget, const std::string& name) {
  if (AtkObject* accessible = gtk_widget_get_accessible(widget.gobj()))
    atk_object_set_name(accessible, name.c_str());
}

}  // namespace

Color CartStatusButton::readableOn(Color color) {
  Rgba rgba{static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
            static_cast<std::uint8_t>(color.blue()), 255};
  const double l = relativeLuminance(rgba);
  // A light colour takes black text, a dark one white.
  return (l + 0.05) * (l + 0.05) > 0.15 ? kBlack : kWhite;
}

CartStatusButton::CartStatusButton() {
  set_name("cart_status_button");
  set_relief(Gtk::RELIEF_NONE);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* avatar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  avatar->set_name("cart_status_button_avatar");
  avatar->set_size_request(2 * kAvatarRadius, 2 * kAvatarRadius);
  avatar->set_valign(Gtk::ALIGN_CENTER);
  avatarGlyph_ = Gtk::make_managed<ui::IconGlyph>(icons::kShoppingCart, kAvatarIconSize);
  avatarGlyph_->set_halign(Gtk::ALIGN_CENTER);
  avatarGlyph_->set_valign(Gtk::ALIGN_CENTER);
  avatar->pack_start(*avatarGlyph_, true, true);
  row->pack_start(*avatar, false, false);

  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  texts->set_valign(Gtk::ALIGN_CENTER);
  auto* titleRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, kCountGap);
  countCircle_ = Gtk::make_managed<Gtk::DrawingArea>();
  countCircle_->set_name("cart_status_button_count");
  countCircle_->set_valign(Gtk::ALIGN_CENTER);
  // Only rebuild() decides whether the circle is seen. Without this the show_all() below, or one
  // from a parent, would show it for a count of 0.
  countCircle_->set_no_show_all(true);
  countCircle_->signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) {
    const double d = countDiameter();
    const double w = countCircle_->get_allocated_width();
    const double h = countCircle_->get_allocated_height();
    // Centred in the allocation, which can be taller than the diameter because rebuild() asks for
    // at least the title's line height.
    cr->arc(w / 2, h / 2, d / 2, 0, 2 * M_PI);
    setSourceColor(cr, colors_.countCircle);
    cr->fill();
    auto layout = countLayout();
    int tw = 0, th = 0;
    layout->get_pixel_size(tw, th);
    setSourceColor(cr, colors_.countText);
    cr->move_to((w - tw) / 2, (h - th) / 2);
    layout->show_in_cairo_context(cr);
    return true;
  });
  titleRow->pack_start(*countCircle_, false, false);
  title_.set_name("cart_status_button_title");
  title_.set_xalign(0);
  title_.set_valign(Gtk::ALIGN_CENTER);
  titleRow->pack_start(title_, false, false);
  subtitle_.set_name("cart_status_button_subtitle");
  subtitle_.set_xalign(0);
  texts->pack_start(*titleRow, false, false);
  texts->pack_start(subtitle_, false, false);
  row->pack_start(*texts, false, false);
  add(*row);
  row->show_all();

  // The callback runs rebuild(), which dereferences avatarGlyph_ and countCircle_, so the watch
  // has to come after the widgets.
  watch_ = std::make_unique<CartCountWatch>(*this, [this](std::int64_t count, bool) {
    count_ = count;
    rebuild();
  });
  // The button has no parent during construction, so attach() gets another chance whenever the
  // widget moves into a window.
  signal_hierarchy_changed().connect([this](Gtk::Widget*) { attach(); });
  themeChanged_ = WidgetTheme::signalChanged().connect([this] { rebuild(); });
  attach();
  rebuild();
}

CartStatusButton::~CartStatusButton() {
  // Both callbacks hold a bare this and must not fire once the button is gone.
  settingsChanged_.disconnect();
  themeChanged_.disconnect();
}

void CartStatusButton::attach() {
  // The connection doubles as the mark that attaching is done: later hierarchy changes return here
  // instead of subscribing again.
  if (settingsChanged_.connected() || ServiceProvider::maybeOf(*this) == nullptr) return;
  // A change of the settings (ordering without cart) rebuilds the button.
  settingsChanged_ = ServiceProvider::dependOn(*this, [this] { rebuild(); });
  rebuild();
}

void CartStatusButton::setEntryCount(std::int64_t count) {
  count_ = count;
  rebuild();
}

bool CartStatusButton::orderWithoutCart() {
  if (ServiceProvider::maybeOf(*this) == nullptr) return false;
  auto settings = ServiceProvider::settingsOf(*this);
  return settings && settings->orderWithoutCart;
}

bool CartStatusButton::countShown() const {
  return !cartOff_ && count_ != 0;
}

// Takes 1.2 times the longer side of the digits: 7 by 12 pixels give 14.4, 20 by 12 give 24.
double CartStatusButton::countDiameter() const {
  if (!countShown()) return 0;
  int w = 0, h = 0;
  countLayout()->get_pixel_size(w, h);
  return 1.2 * std::max(w, h);
}

Glib::RefPtr<Pango::Layout> CartStatusButton::countLayout() const {
  auto layout = countCircle_->create_pango_layout(std::to_string(count_));
  // The size set below is absolute, in pixels times PANGO_SCALE rather than in points: a title of
  // 14 gives digits of 10.5 pixels.
  Pango::FontDescription font;
  const Theme& theme = WidgetTheme::current();
  font.set_family(titleStyle(theme).fontFamily.value_or(theme.fontFamily));
  // Three quarters of the title's size.
  font.set_absolute_size(0.75 * titleFontSize(theme) * PANGO_SCALE);
  font.set_weight(Pango::WEIGHT_BOLD);
  layout->set_font_description(font);
  return layout;
}

char32_t CartStatusButton::avatarIcon() const {
  return cartOff_ ? icons::kShoppingCartOff : icons::kShoppingCart;
}

void CartStatusButton::rebuild() {
  // Has to come first, because countShown(), countDiameter() and avatarIcon() read cartOff_
  // further down.
  cartOff_ = orderWithoutCart();
  const Theme& theme = WidgetTheme::current();
  const ColorScheme& s = theme.colorScheme;
  const Tenant tenant =
      ServiceProvider::maybeOf(*this) ? ServiceProvider::tenantOf(*this) : buildTenant();
  const bool orv = tenant == Tenant::orv;
  if (orv) {
    const Color readable = readableOn(kOrvCard);
    // The values go in by position, in the order of the members of Colors, so reordering the
    // struct would silently swap colours here.
    colors_ = {kOrvCard, readable, kOrvCard, s.secondary, readable, s.secondary, kOrvCard};
  } else {
    colors_ = {s.secondary,   s.primary, s.onPrimary, s.onSecondary,
               s.onSecondary, s.primary, s.onPrimary};
  }

  auto l10n = AppLocalizations::of(*this);
  std::string title, subtitle;
  if (cartOff_) {
    title = l10n ? l10n->widget_cart_button_disabled_title() : "Cart disabled";
    subtitle = l10n ? l10n->widget_cart_button_disabled_subtitle() : "Orders without cart";
  } else {
    title = l10n ? l10n->widget_cart_button_title(count_) : "";
    subtitle = l10n ? l10n->widget_cart_button_subtitle() : "";
  }
  title_.set_text(title);
  subtitle_.set_text(subtitle);
  avatarGlyph_->setCodepoint(avatarIcon());
  avatarGlyph_->setColor(toRgba(colors_.avatarIcon));

  const double line = titleLineHeight(theme);
  countCircle_->set_visible(countShown());
  const int diameter = static_cast<int>(std::ceil(countDiameter()));
  // The height is at least the title's line: a diameter of 15 beside a line of 15.4 asks for 15 by
  // 16 pixels.
  countCircle_->set_size_request(diameter,
                                 static_cast<int>(std::ceil(std::max<double>(line, diameter))));
  countCircle_->queue_draw();
  title_.set_size_request(-1, static_cast<int>(std::ceil(line)));

  TextStyle titleText = titleStyle(theme);
  titleText.color = colors_.title;
  TextStyle subtitleText = subtitleStyle(theme);
  subtitleText.color = colors_.subtitle;
  setWidgetCss(title_, textStyleCss(titleText));
  setWidgetCss(subtitle_, textStyleCss(subtitleText));
  if (Gtk::Widget* avatar = avatarGlyph_->get_parent()) {
    setWidgetStylesheet(*avatar, "box { background-color: " + colors_.avatarBackground.toCss() +
                                     "; border-radius: " + std::to_string(kAvatarRadius) + "px; }");
  }
  setWidgetStylesheet(*this,
                      "button { background-image: none; border: none; box-shadow: none;"
                      " background-color: " +
                          colors_.card.toCss() +
                          "; border-radius: 12px; padding: 4px 12px 4px 6px; }");
  // The number is painted and not a label, so assistive tools learn it from this name. With the
  // cart off and no localizations the name is "Cart disabled Orders without cart".
  std::string name = countShown() ? std::to_string(count_) + " " : "";
  name += title;
  if (!subtitle.empty()) name += " " + subtitle;
  setAccessibleName(*this, name);
}

// Uses cartOff_ from the last build, so a tap leads where the shown text says. Without a router
// nothing happens.
void CartStatusButton::on_clicked() {
  if (Router* router = Router::of(*this)) router->push(targetFor(cartOff_));
}

}  // namespace mensalo
