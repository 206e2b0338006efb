/*
 * Chooses between a light and a dark theme and keeps the default screen's style sheet in step with
 * that choice. The setters store their input and end in apply, which resolves the mode to a
 * brightness, reloads the sheet and emits the change signal. In system mode the brightness follows
 * the desktop: GTK's dark setting counts first, then the portal's answer over D-Bus, for as long
 * as that states a preference. The D-Bus callbacks reach the controller through the watcher's
 * owner pointer, which is cleared when the controller is destroyed.
 */
#include "src/themes/theme_controller.h"

#include <gio/gio.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>

#include "mensalo/ui/fonts.h"
#include "src/themes/theme_stylesheet.h"

namespace mensalo {

// The match is exact and case-sensitive, so "Dark" or an empty text gives the system mode.
ThemeMode themeModeFromString(const std::string& text) {
  if (text == "light") return ThemeMode::light;
  if (text == "dark") return ThemeMode::dark;
  return ThemeMode::system;
}

struct ThemeController::Provider {
  Glib::RefPtr<Gtk::CssProvider> css = Gtk::CssProvider::create();
};

// Outlives the controller while D-Bus replies are pending; the controller clears `owner`.
struct ThemeController::Watcher {
  ThemeController* owner = nullptr;
  GDBusConnection* bus = nullptr;
  guint subscription = 0;
  GCancellable* cancellable = g_cancellable_new();
  sigc::connection gtkSetting;
  // True only while the portal's latest value was 1 or 2; it mutes GTK's own setting.
  bool portalAnswered = false;

  ~Watcher() {
    // Pending calls then finish with an error; their callbacks still run, but find the weak
    // pointer expired. The unsubscribe needs the connection, so its reference is dropped
    // afterwards.
    g_cancellable_cancel(cancellable);
    if (bus != nullptr && subscription != 0)
      g_dbus_connection_signal_unsubscribe(bus, subscription);
    if (bus != nullptr) g_object_unref(bus);
    g_object_unref(cancellable);
    gtkSetting.disconnect();
  }

  static Brightness gtkPreference() {
    auto settings = Gtk::Settings::get_default();
    return settings && settings->property_gtk_application_prefer_dark_theme().get_value()
               ? Brightness::dark
               : Brightness::light;
  }

  // The portal's value: 1 prefers dark, 2 prefers light, 0 has no preference.
  void portalValue(GVariant* value) {
    if (owner == nullptr) return;
    // Takes over the caller's reference and peels nested variants: for a uint32 1 inside two
    // variants the loop runs twice, each time releasing the outer layer. A null value or another
    // type leaves the scheme at 0.
    while (value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
      GVariant* inner = g_variant_get_variant(value);
      g_variant_unref(value);
      value = inner;
    }
    guint32 scheme = 0;
    if (value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) {
      scheme = g_variant_get_uint32(value);
    }
    if (value != nullptr) g_variant_unref(value);
    portalAnswered = scheme == 1 || scheme == 2;
    if (scheme == 1) {
      owner->setSystemBrightness(Brightness::dark);
    } else if (scheme == 2) {
      owner->setSystemBrightness(Brightness::light);
    } else {
      owner->setSystemBrightness(gtkPreference());
    }
  }

  static void onRead(GObject* source, GAsyncResult* result, gpointer data) {
    // The weak pointer was allocated for this one call and is deleted here on every path; the lock
    // keeps the watcher alive until the callback returns.
    auto* self = static_cast<std::weak_ptr<Watcher>*>(data);
    std::shared_ptr<Watcher> watcher = self->lock();
    delete self;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!watcher || watcher->owner == nullptr) {
      if (reply != nullptr) g_variant_unref(reply);
      if (error != nullptr) g_error_free(error);
      return;
    }
    if (reply == nullptr) {
      if (error != nullptr) g_error_free(error);
      watcher->owner->setSystemBrightness(gtkPreference());
      return;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    watcher->portalValue(value);
  }

  static void onChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, gpointer data) {
    auto* watcher = static_cast<Watcher*>(data);
    const gchar* ns = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    // The ampersands borrow both strings from the parameters, while the value comes with its own
    // reference, which portalValue consumes or the other branch releases.
    g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
    if (g_strcmp0(ns, "org.freedesktop.appearance") == 0 && g_strcmp0(key, "color-scheme") == 0) {
      watcher->portalValue(value);
    } else if (value != nullptr) {
      g_variant_unref(value);
    }
  }

  static void onBus(GObject*, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<std::weak_ptr<Watcher>*>(data);
    std::shared_ptr<Watcher> watcher = self->lock();
    delete self;
    GDBusConnection* bus = g_bus_get_finish(result, nullptr);
    if (!watcher || watcher->owner == nullptr) {
      if (bus != nullptr) g_object_unref(bus);
      return;
    }
    if (bus == nullptr) {
      watcher->owner->setSystemBrightness(gtkPreference());
      return;
    }
    watcher->bus = bus;
    // Subscribing before the read means a change made while the read is pending still arrives. The
    // raw pointer holds because the destructor unsubscribes.
    watcher->subscription = g_dbus_connection_signal_subscribe(
        bus, "org.freedesktop.portal.Desktop", "org.freedesktop.portal.Settings", "SettingChanged",
        "/org/freedesktop/portal/desktop", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &Watcher::onChanged,
        watcher.get(), nullptr);
    g_dbus_connection_call(bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                           "org.freedesktop.portal.Settings", "Read",
                           g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"),
                           G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 3000,
                           watcher->cancellable, &Watcher::onRead,
                           new std::weak_ptr<Watcher>(watcher));
  }
};

ThemeController::ThemeController(Theme light, Theme dark, ThemeMode mode)
    : light_(std::move(light)),
      dark_(std::move(dark)),
      mode_(mode),
      provider_(std::make_unique<Provider>()) {
  // Forced, since no sheet is loaded yet. Nothing can be connected to the signal at this point.
  apply(true);
}

ThemeController::~ThemeController() {
  // A callback may hold the watcher a little longer, so the pointer back is cleared explicitly.
  if (watcher_) watcher_->owner = nullptr;
  auto screen = Gdk::Screen::get_default();
  if (installed_ && screen) Gtk::StyleContext::remove_provider_for_screen(screen, provider_->css);
}

void ThemeController::setMode(ThemeMode mode) {
  mode_ = mode;
  apply(false);
}

void ThemeController::setThemes(Theme light, Theme dark) {
  light_ = std::move(light);
  dark_ = std::move(dark);
  // The brightness may be unchanged while the colours differ, so the reload is forced.
  apply(true);
}

Brightness ThemeController::brightness() const {
  if (mode_ == ThemeMode::light) return Brightness::light;
  if (mode_ == ThemeMode::dark) return Brightness::dark;
  return systemBrightness_;
}

const Theme& ThemeController::current() const {
  // The reference points at a member: setThemes replaces its contents in place.
  return brightness() == Brightness::dark ? dark_ : light_;
}

void ThemeController::setSystemBrightness(Brightness brightness) {
  systemBrightness_ = brightness;
  // With a fixed mode this changes nothing visible: in light mode a switch to dark is stored, but
  // apply returns early.
  apply(false);
}

void ThemeController::watchSystemPreference() {
  // A second call would otherwise replace the watcher and start another subscription.
  if (watcher_) return;
  watcher_ = std::make_shared<Watcher>();
  watcher_->owner = this;
  // Gives a usable value at once, as the portal's answer arrives later through the main loop.
  systemBrightness_ = Watcher::gtkPreference();
  if (auto settings = Gtk::Settings::get_default()) {
    std::weak_ptr<Watcher> weak = watcher_;
    watcher_->gtkSetting =
        settings->property_gtk_application_prefer_dark_theme().signal_changed().connect([weak] {
          auto w = weak.lock();
          // Only without a portal answer does GTK's own setting count.
          if (w && w->owner != nullptr && !w->portalAnswered) {
            w->owner->setSystemBrightness(Watcher::gtkPreference());
          }
        });
  }
  g_bus_get(G_BUS_TYPE_SESSION, watcher_->cancellable, &Watcher::onBus,
            new std::weak_ptr<Watcher>(watcher_));
  apply(false);
}

void ThemeController::apply(bool force) {
  Brightness wanted = brightness();
  // Without a screen installed_ stays false, so a later call tries again even at the same
  // brightness.
  if (!force && installed_ && wanted == applied_) return;
  applied_ = wanted;
  auto screen = Gdk::Screen::get_default();
  if (!screen) return;
  // The sheet names the shipped faces; they must be known before anything is laid out with it.
  ui::registerAppFonts();
  try {
    provider_->css->load_from_data(buildThemeStylesheet(current()));
  } catch (const Glib::Error&) {
    // Our own generated sheet; a rejected rule keeps the previous look rather than failing.
  }
  // The provider is added once; later loads change its contents in place.
  if (!installed_) {
    Gtk::StyleContext::add_provider_for_screen(screen, provider_->css,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    installed_ = true;
  }
  changed_.emit();
}

}  // namespace mensalo
