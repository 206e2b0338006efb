/*
 * Gives the calendar's buttons and labels their look. Both button routes, makeBareButton for an
 * existing button and the CardPartButton constructor, first see that the shared style sheet is on
 * the default screen, then drop the relief. They differ in how the sheet finds them: by style
 * class or by CSS name. colorLabel stands apart and works through Pango attributes, without the
 * sheet.
 */
#include "src/screens/calendar/calendar_styles.h"

#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>
#include <gtkmm/stylecontext.h>

#include "src/themes/color.h"

namespace mensalo {

namespace {

constexpr const char* kBareClass = "calendar-bare";

void installBareStyle() {
  static bool installed = false;
  auto screen = Gdk::Screen::get_default();
  // Without a screen the flag stays false, so the next button tries again; once it is set, later
  // buttons add no second provider.
  if (installed || !screen) return;
  installed = true;
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(
      "button.calendar-bare, button.calendar-bare:hover, button.calendar-bare:active, "
      "button.calendar-bare:checked, button.calendar-bare:disabled { background: none; "
      "border: none; box-shadow: none; padding: 0; min-width: 0; min-height: 0; }"
      // The card's controls keep the focus ring of the program's buttons.
      " dishcardpart { -gtk-outline-radius: 22px; }");
  // Above the application's style sheet, as a component's own style is.
  Gtk::StyleContext::add_provider_for_screen(screen, provider,
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 10);
}

}  // namespace

void makeBareButton(Gtk::Button& button) {
  installBareStyle();
  button.set_relief(Gtk::RELIEF_NONE);
  button.get_style_context()->add_class(kBareClass);
}

namespace {

void cardPartClassInit(void* klass, void*) {
  gtk_widget_class_set_css_name(GTK_WIDGET_CLASS(klass), "dishcardpart");
}

}  // namespace

CardPartButton::CardPartButton() : Glib::ExtraClassInit(&cardPartClassInit) {
  installBareStyle();
  set_relief(Gtk::RELIEF_NONE);
}

void colorLabel(Gtk::Label& label, Color color, double pixelSize) {
  // Channels of 8 bits times 257 fill Pango's 16-bit range: 255 becomes 65535, 128 becomes 32896.
  // The new list replaces attributes set on the label before.
  Pango::AttrList attrs;
  auto foreground = Pango::Attribute::create_attr_foreground(
      static_cast<guint16>(color.red() * 257), static_cast<guint16>(color.green() * 257),
      static_cast<guint16>(color.blue() * 257));
  attrs.insert(foreground);
  if (pixelSize > 0) {
    auto size =
        Pango::Attribute::create_attr_size_absolute(static_cast<int>(pixelSize * PANGO_SCALE));
    attrs.insert(size);
  }
  label.set_attributes(attrs);
}

}  // namespace mensalo
