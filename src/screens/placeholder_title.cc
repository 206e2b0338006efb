/*
 * Packs a bold, enlarged label into the screen and fills it from the catalogue found above that
 * screen, straight away and again on each change of its place in the widget tree.
 */
#include "src/screens/placeholder_title.h"

#include <gtkmm/label.h>

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/screen.h"

namespace mensalo {

void showPlaceholderTitle(Screen& screen, TitleText title) {
  auto* label = Gtk::manage(new Gtk::Label());
  label->set_name(screen.key() + "_title");
  Pango::AttrList attributes;
  Pango::Attribute scale = Pango::Attribute::create_attr_scale(1.6);
  attributes.insert(scale);
  Pango::Attribute weight = Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD);
  attributes.insert(weight);
  label->set_attributes(attributes);
  label->set_margin_top(24);
  label->set_margin_start(24);
  label->set_margin_end(24);
  label->set_halign(Gtk::ALIGN_START);
  label->set_line_wrap(true);
  screen.pack_start(*label, false, false);
  label->show();
  // The catalogue is found through the parents, so the text follows each move in the tree.
  auto update = [&screen, label, title = std::move(title)] {
    auto catalogue = AppLocalizations::of(screen);
    label->set_text(catalogue ? title(*catalogue) : std::string());
  };
  update();
  // The first update may run before the screen has a parent. It then finds no catalogue and leaves
  // the label empty until this signal fills it.
  screen.signal_hierarchy_changed().connect([update](Gtk::Widget*) { update(); });
}

}  // namespace mensalo
