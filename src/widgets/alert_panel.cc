/*
 * Stacks icon, title, message and OK button in one padded column, and keeps the panel's natural
 * width within fixed bounds. The children are managed, so their containers own them. Pressing OK
 * closes the panel through UtilService.
 */
#include "src/widgets/alert_panel.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <algorithm>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/services/util_service.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {
constexpr int kMaxAlertWidth = 560;
}

AlertPanel::AlertPanel(char32_t icon, bool iconInPrimary, const std::string& title,
                       const std::string& message, const std::string& okLabel) {
  set_name("alert_dialog");
  set_spacing(16);
  // The padding sits on the inner box instead, so the surface itself has no outer margin.
  property_margin() = 0;
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  inner->property_margin() = 24;
  pack_start(*inner, true, true);

  auto* glyph = Gtk::make_managed<ui::IconGlyph>(icon, 24);
  glyph->set_name("alert_dialog_icon");
  // Read once here; a later theme change does not recolour the icon.
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  glyph->setColor(toRgba(iconInPrimary ? scheme.primary : scheme.secondary));
  inner->pack_start(*glyph, false, false);

  auto* titleLabel = Gtk::make_managed<Gtk::Label>(title);
  titleLabel->set_name("alert_dialog_title");
  titleLabel->set_line_wrap(true);
  titleLabel->set_justify(Gtk::JUSTIFY_CENTER);
  titleLabel->get_style_context()->add_class("text-headlineSmall");
  // Lets the dialog layer around this panel take its accessible name from the title.
  a11y::markDialogTitle(*titleLabel);
  inner->pack_start(*titleLabel, false, false);

  auto* messageLabel = Gtk::make_managed<Gtk::Label>(message);
  messageLabel->set_name("alert_dialog_message");
  messageLabel->set_line_wrap(true);
  messageLabel->set_xalign(0);
  messageLabel->set_max_width_chars(60);
  messageLabel->get_style_context()->add_class("text-bodyMedium");
  inner->pack_start(*messageLabel, false, false);

  Gtk::Widget* ok = makeFilledIconButton(icons::kCheck, okLabel);
  ok->set_name("alert_dialog_ok");
  ok->set_halign(Gtk::ALIGN_END);
  // The cast is unchecked and relies on makeFilledIconButton returning a Gtk::Button.
  static_cast<Gtk::Button*>(ok)->signal_clicked().connect(
      [this]() { UtilService::closeDialog(*this); });
  inner->pack_start(*ok, false, false);
  show_all();
}

void AlertPanel::get_preferred_width_vfunc(int& minimum, int& natural) const {
  DialogSurface::get_preferred_width_vfunc(minimum, natural);
  // Natural widths of 200, 400 and 900 become 280, 400 and 560. The minimum is then lowered where
  // needed, because GTK expects it not to exceed the natural width.
  natural = std::min(std::max(natural, 280), kMaxAlertWidth);
  minimum = std::min(minimum, natural);
}

}  // namespace mensalo
