/*
 * Builds a settings row from two stacked labels and a switch. The constructor fills the row,
 * subscribes to theme changes and styles the labels once. Afterwards the switch alone holds the
 * state, and restyle() runs again on each theme change.
 */
#include "src/widgets/switch_row.h"

#include <atkmm/object.h>

#include "src/themes/theme_stylesheet.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

SwitchRow::SwitchRow(const std::string& title, const std::string& subtitle, bool active)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12), title_(title), subtitle_(subtitle) {
  for (Gtk::Label* label : {&title_, &subtitle_}) {
    label->set_xalign(0);
    label->set_line_wrap(true);
    texts_.pack_start(*label, false, false);
  }
  subtitle_.set_visible(!subtitle.empty());
  pack_start(texts_, true, true);
  switch_.set_active(active);
  switch_.set_valign(Gtk::ALIGN_CENTER);
  pack_start(switch_, false, false);
  if (auto accessible = switch_.get_accessible()) {
    accessible->set_name(title);
    if (!subtitle.empty()) accessible->set_description(subtitle);
  }
  // Gtk::Box is a sigc::trackable, so this connection ends with the row.
  WidgetTheme::signalChanged().connect(sigc::mem_fun(*this, &SwitchRow::restyle));
  restyle();
  show_all();
  // show_all() has just shown the subtitle again, so an empty one is hidden once more.
  subtitle_.set_visible(!subtitle.empty());
}

// Listens to the property, so a change made in code through toggle() is reported too.
void SwitchRow::onChanged(std::function<void(bool)> changed) {
  switch_.property_active().signal_changed().connect(
      [this, changed = std::move(changed)]() { changed(switch_.get_active()); });
}

void SwitchRow::restyle() {
  const Theme& theme = WidgetTheme::current();
  // A copy, so that filling in the family and colour leaves the shared theme untouched.
  TextStyle title = theme.textTheme.bodyLarge;
  if (!title.fontFamily) title.fontFamily = theme.fontFamily;
  title.color = theme.colorScheme.onSurface;
  setWidgetCss(title_, textStyleCss(title));
  TextStyle subtitle = theme.textTheme.bodyMedium;
  if (!subtitle.fontFamily) subtitle.fontFamily = theme.fontFamily;
  subtitle.color = theme.colorScheme.onSurfaceVariant;
  setWidgetCss(subtitle_, textStyleCss(subtitle));
}

}  // namespace mensalo
