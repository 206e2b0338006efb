#include "src/screens/cart/cart_status_button.h"

#include <gtkmm/box.h>

#include "mensalo/router/router.h"
#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/settings.h"
#include "src/provider/service_provider.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {
constexpr char32_t kCartIcon = icons::kShoppingCart;
}

CartStatusButton::CartStatusButton() {
  set_name("cart_status_button");
  set_relief(Gtk::RELIEF_NONE);
  setWidgetStylesheet(*this,
                      "button { background-image: none; border: none; box-shadow: none;"
                      " background-color: transparent; padding: 4px 8px; }");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->pack_start(*Gtk::make_managed<ui::IconGlyph>(kCartIcon, 28), false, false);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  title_.set_name("cart_status_button_title");
  subtitle_.set_name("cart_status_button_subtitle");
  for (Gtk::Label* label : {&title_, &subtitle_}) {
    label->set_xalign(0);
    texts->pack_start(*label, false, false);
  }
  row->pack_start(*texts, false, false);
  add(*row);
  row->show_all();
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

void CartStatusButton::rebuild() {
  auto l10n = AppLocalizations::of(*this);
  if (orderWithoutCart()) {
    title_.set_text(l10n ? l10n->widget_cart_button_disabled_title() : "");
    subtitle_.set_text(l10n ? l10n->widget_cart_button_disabled_subtitle() : "");
  } else {
    const std::string word = l10n ? l10n->widget_cart_button_title(count_) : "";
    title_.set_text(count_ > 0 ? std::to_string(count_) + " " + word : word);
    subtitle_.set_text(l10n ? l10n->widget_cart_button_subtitle() : "");
  }
}

void CartStatusButton::on_clicked() {
  if (Router* router = Router::of(*this)) router->push(targetFor(orderWithoutCart()));
}

void CartStatusButton::on_hierarchy_changed(Gtk::Widget* previousTopLevel) {
  Gtk::Button::on_hierarchy_changed(previousTopLevel);
  rebuild();
}

}  // namespace mensalo
