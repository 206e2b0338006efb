/*
 * Holds the one theme of the process and attaches style sheets to single widgets or to the whole
 * screen. The theme is filled in on the first read unless setCurrent came before, and setCurrent
 * tells listeners through signalChanged. Style providers are remembered, on the widget or in a map
 * by key, so that later calls replace styles instead of piling them up.
 */
#include "src/widgets/widget_theme.h"

#include <cairomm/context.h>
#include <gdkmm/rgba.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/widget.h>

#include <map>
#include <memory>
#include <optional>

#include "src/config/tenant.h"
#include "src/themes/tenant_themes.h"
#include "src/widgets/text_line_height.h"

namespace mensalo {
namespace {

std::optional<Theme>& storedTheme() {
  static std::optional<Theme> theme;
  return theme;
}

constexpr const char* kProviderKey = "mensalo-widget-css";

}  // namespace

// The reference leads into the stored theme, so one that is held across setCurrent reads the new
// values; copy it to keep the old ones.
const Theme& WidgetTheme::current() {
  followTextLineHeights();
  auto& theme = storedTheme();
  if (!theme) theme = TenantThemes::lightTheme(buildTenant());
  return *theme;
}

void WidgetTheme::setCurrent(Theme theme) {
  followTextLineHeights();
  // Stored before the signal, so that handlers calling current() already get the new theme.
  storedTheme() = std::move(theme);
  signalChanged().emit();
}

sigc::signal<void()>& WidgetTheme::signalChanged() {
  static sigc::signal<void()> changed;
  return changed;
}

Gdk::RGBA toRgba(Color color) {
  Gdk::RGBA rgba;
  rgba.set_rgba(color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0,
                color.alpha() / 255.0);
  return rgba;
}

void setSourceColor(const Cairo::RefPtr<Cairo::Context>& cr, Color color) {
  cr->set_source_rgba(color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0,
                      color.alpha() / 255.0);
}

void setWidgetStylesheet(Gtk::Widget& widget, const std::string& css) {
  auto context = widget.get_style_context();
  auto* old =
      static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(widget.gobj()), kProviderKey));
  if (old != nullptr) gtk_style_context_remove_provider(context->gobj(), GTK_STYLE_PROVIDER(old));
  auto provider = Gtk::CssProvider::create();
  try {
    provider->load_from_data(css);
  } catch (const Glib::Error&) {
    return;
  }
  // Above the application's style sheet, so a component's own colours win.
  context->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 10);
  // The widget's data needs a reference of its own, as the local one ends with this function.
  // Setting the key again releases the previous provider, which is already off the style context
  // by then.
  g_object_set_data_full(G_OBJECT(widget.gobj()), kProviderKey, g_object_ref(provider->gobj()),
                         g_object_unref);
}

void setWidgetCss(Gtk::Widget& widget, const std::string& declarations) {
  setWidgetStylesheet(widget, "* {" + declarations + "}");
}

void setSharedStylesheet(const std::string& key, const std::string& css) {
  struct Sheet {
    Glib::RefPtr<Gtk::CssProvider> provider;
    std::string css;
  };
  static std::map<std::string, Sheet> sheets;
  auto screen = Gdk::Screen::get_default();
  // Leaves before the map is touched, so a later call with a screen still creates and registers
  // the provider.
  if (!screen) return;
  Sheet& sheet = sheets[key];
  if (sheet.provider && sheet.css == css) return;
  // Registered once per key; a new theme reloads the same provider in place.
  if (!sheet.provider) {
    sheet.provider = Gtk::CssProvider::create();
    // Above the application's style sheet, as a component's own style is.
    Gtk::StyleContext::add_provider_for_screen(screen, sheet.provider,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 10);
  }
  try {
    sheet.provider->load_from_data(css);
    // Noted only after a successful parse, so text that failed is not taken for the loaded sheet.
    sheet.css = css;
  } catch (const Glib::Error&) {
  }
}

}  // namespace mensalo
