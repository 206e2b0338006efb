/*
 * Paints the rounded panel behind a dialog's content and builds the icon-and-label buttons that go
 * with it. The panel keeps no colour of its own: each draw reads the current theme, so a theme
 * change needs only a redraw.
 */
#include "src/widgets/dialog_surface.h"

#include <cairomm/context.h>
#include <glib.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <cmath>

#include "mensalo/ui/icon_glyph.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

DialogSurface::DialogSurface() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_app_paintable(true);
  WidgetTheme::signalChanged().connect(sigc::mem_fun(*this, &DialogSurface::queue_draw));
}

bool DialogSurface::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  roundedRectPath(cr, 0, 0, w, h, 28);
  setSourceColor(cr, WidgetTheme::current().colorScheme.surfaceContainerHigh);
  cr->fill();
  // The base class draws the children, so it runs after the fill, which would otherwise cover
  // them.
  return Gtk::Box::on_draw(cr);
}

std::string upperCaseLabel(const std::string& text) {
  // Length -1 reads to the terminating NUL. Upper-casing can lengthen the text (ß becomes SS), so
  // GLib returns a new buffer, freed here once copied.
  gchar* upper = g_utf8_strup(text.c_str(), -1);
  std::string result = upper != nullptr ? upper : "";
  g_free(upper);
  return result;
}

Gtk::Widget* makeFilledIconButton(char32_t codepoint, const std::string& label) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* icon = Gtk::make_managed<ui::IconGlyph>(codepoint, 18);
  icon->set_valign(Gtk::ALIGN_CENTER);
  auto* text = Gtk::make_managed<Gtk::Label>(upperCaseLabel(label));
  row->pack_start(*icon, false, false);
  row->pack_start(*text, false, false);
  row->set_halign(Gtk::ALIGN_CENTER);
  button->add(*row);
  button->show_all();
  return button;
}

Gtk::Widget* makeRaisedIconButton(char32_t codepoint, const std::string& label) {
  Gtk::Widget* button = makeFilledIconButton(codepoint, label);
  button->get_style_context()->add_class("raised");
  return button;
}

}  // namespace mensalo
