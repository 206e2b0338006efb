/*
 * Covers its area with a translucent black layer and a centred card holding a spinner and a
 * message. present() is the switch: it refreshes text and colours through restyle() before
 * showing, so the first frame is already right.
 */
#include "src/widgets/connecting_overlay.h"

#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

ConnectingOverlay::ConnectingOverlay() {
  set_name(kName);
  // Without a window of its own the box draws on its parent's, which lets the dimming blend with
  // what lies below.
  set_visible_window(false);
  set_halign(Gtk::ALIGN_FILL);
  set_valign(Gtk::ALIGN_FILL);
  // Needed for grab_focus() in present(), which brings key presses to the handler that swallows
  // them.
  set_can_focus(true);
  card_.set_name("app_connection_overlay_card");
  card_.set_halign(Gtk::ALIGN_CENTER);
  card_.set_valign(Gtk::ALIGN_CENTER);
  card_.set_spacing(16);
  spinner_.set_halign(Gtk::ALIGN_CENTER);
  message_.set_justify(Gtk::JUSTIFY_CENTER);
  message_.set_line_wrap(true);
  card_.pack_start(spinner_, Gtk::PACK_SHRINK);
  card_.pack_start(message_, Gtk::PACK_SHRINK);
  add(card_);
  card_.show_all();
}

void ConnectingOverlay::present(bool shown) {
  if (shown) {
    restyle();
    // A repeated call while visible only restyles; the focus is taken just on the change from
    // hidden to shown.
    if (!get_visible()) {
      show();
      grab_focus();
    }
  } else if (get_visible()) {
    hide();
  }
}

bool ConnectingOverlay::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  cr->set_source_rgba(0, 0, 0, 0.45);
  // The dimming comes first, so the card drawn by the base class stays at full brightness.
  cr->paint();
  return Gtk::EventBox::on_draw(cr);
}

void ConnectingOverlay::restyle() {
  auto catalogue = AppLocalizations::of(*this);
  message_.set_text(catalogue ? catalogue->screen_connection_overlay_message() : kFallbackMessage);
  ColorScheme scheme = ServiceProvider::maybeOf(*this) ? ServiceProvider::colorScheme(*this)
                                                       : WidgetTheme::current().colorScheme;
  setWidgetCss(card_, "background-color: " + scheme.surface.toCss() +
                          "; border-radius: 12px; padding: 24px 32px;");
  spinner_.setColor(scheme.primary);
  setWidgetCss(message_, "color: " + scheme.onSurface.toCss() + ";");
}

}  // namespace mensalo
