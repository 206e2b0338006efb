#pragma once

#include <sigc++/signal.h>

#include <cairomm/context.h>

#include <string>

#include "src/themes/theme.h"

namespace Gdk {
class RGBA;
}
namespace Gtk {
class Widget;
}

namespace mensalo {

// The theme the shared components draw with. The root sets it whenever the theme changes;
// until then the tenant's light theme applies.
class WidgetTheme {
 public:
  static const Theme& current();
  static void setCurrent(Theme theme);
  // Emitted after setCurrent; custom-drawn components redraw and restyle on it.
  static sigc::signal<void()>& signalChanged();
};

Gdk::RGBA toRgba(Color color);
void setSourceColor(const Cairo::RefPtr<Cairo::Context>& cr, Color color);
// Replaces the widget's own style declarations ("color: ...;") with these.
void setWidgetCss(Gtk::Widget& widget, const std::string& declarations);
// Applies a whole style sheet to the widget only (selectors name its own nodes and states).
void setWidgetStylesheet(Gtk::Widget& widget, const std::string& css);
// One style sheet for every widget of a kind (selectors name its style classes), shared by the
// whole display: a page of many such widgets resolves one sheet instead of one per widget. The
// sheet named by `key` is parsed again only when its text changes (a new theme).
void setSharedStylesheet(const std::string& key, const std::string& css);

}  // namespace mensalo
