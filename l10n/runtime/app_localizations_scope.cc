// How screens reach the catalogue: a catalogue attached to a widget subtree, else the process-wide
// one that the root sets.
#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include "src/generated/i18n/app_localizations.h"

namespace mensalo {
namespace {

constexpr const char* kScopeKey = "mensalo-app-localizations";

// Made on first use and null until setCurrent is called.
std::shared_ptr<const AppLocalizations>& currentCatalogue() {
  static std::shared_ptr<const AppLocalizations> catalogue;
  return catalogue;
}

// GObject calls this when the entry is replaced or cleared or the widget is finalized; it drops
// the scope's share of the catalogue.
void releaseScope(gpointer data) {
  delete static_cast<std::shared_ptr<const AppLocalizations>*>(data);
}

// The widget a floating surface (menu, popover, dialog window) belongs to, for the walk upwards.
GtkWidget* ownerOf(GtkWidget* widget) {
  if (GtkWidget* parent = gtk_widget_get_parent(widget)) return parent;
  if (GTK_IS_MENU(widget)) return gtk_menu_get_attach_widget(GTK_MENU(widget));
  if (GTK_IS_POPOVER(widget)) return gtk_popover_get_relative_to(GTK_POPOVER(widget));
  // The attached widget comes first because it names a place inside another window: a scope set on
  // a panel there is found, while the transient parent leads only to scopes on that window or
  // above. With neither, the walk ends.
  if (GTK_IS_WINDOW(widget)) {
    if (GtkWidget* attached = gtk_window_get_attached_to(GTK_WINDOW(widget))) return attached;
    return GTK_WIDGET(gtk_window_get_transient_for(GTK_WINDOW(widget)));
  }
  return nullptr;
}

}  // namespace

UnsupportedLocaleError::UnsupportedLocaleError(const std::string& locale)
    : std::invalid_argument("The catalogue delegate failed to load the unsupported locale \"" +
                            locale + "\"."),
      locale(locale) {}

const AppLocalizationsDelegate AppLocalizations::delegate{};

Future<std::shared_ptr<const AppLocalizations>> AppLocalizationsDelegate::load(
    std::string_view locale) const {
  // The lookup runs at once and the future is already complete. Should the lookup throw, the
  // exception leaves load directly.
  return Future<std::shared_ptr<const AppLocalizations>>::ready(lookupAppLocalizations(locale));
}

std::shared_ptr<const AppLocalizations> AppLocalizations::of(GtkWidget* context) {
  // Bounded so that an owner cycle (a window transient for its own child) cannot hang the walk.
  int steps = 0;
  for (GtkWidget* w = context; w != nullptr && steps < 10000; w = ownerOf(w), ++steps) {
    auto* held = static_cast<std::shared_ptr<const AppLocalizations>*>(
        g_object_get_data(G_OBJECT(w), kScopeKey));
    // The nearest scope wins. The caller gets its own share, so the catalogue outlives a later
    // change of scope.
    if (held != nullptr && *held) return *held;
  }
  // Also the answer for a null context; null if no catalogue was set.
  return currentCatalogue();
}

std::shared_ptr<const AppLocalizations> AppLocalizations::of(const Gtk::Widget& context) {
  // The C getters take non-const widgets, but the walk only reads.
  return of(const_cast<GtkWidget*>(context.gobj()));
}

void AppLocalizations::provide(GtkWidget* scope,
                               std::shared_ptr<const AppLocalizations> catalogue) {
  if (scope == nullptr) return;
  // A null catalogue removes the scope, and lookups below it go on to the next owner.
  if (!catalogue) {
    g_object_set_data(G_OBJECT(scope), kScopeKey, nullptr);
    return;
  }
  g_object_set_data_full(G_OBJECT(scope), kScopeKey,
                         new std::shared_ptr<const AppLocalizations>(std::move(catalogue)),
                         releaseScope);
}

void AppLocalizations::provide(Gtk::Widget& scope,
                               std::shared_ptr<const AppLocalizations> catalogue) {
  provide(scope.gobj(), std::move(catalogue));
}

void AppLocalizations::setCurrent(std::shared_ptr<const AppLocalizations> catalogue) {
  // Affects later lookups that find no scope; catalogues already handed out stay as they are.
  currentCatalogue() = std::move(catalogue);
}

std::shared_ptr<const AppLocalizations> AppLocalizations::current() {
  return currentCatalogue();
}

}  // namespace mensalo
