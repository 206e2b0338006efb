/*
 * Adapts one window widget to the context through which calendar code reads settings and texts and
 * opens dialogs. The settings and the settings service are picked up once at construction, while
 * the widget is reached through a watch on each call, so a call made after a wait can still be
 * answered. Dialog calls first ask whether the widget is on screen and otherwise end at once
 * without a dialog.
 */
#include "src/screens/calendar/calendar_screen_contexts.h"

#include <gtkmm/widget.h>

#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/cart/cart_hint_dialog.h"
#include "src/services/authentication_service.h"
#include "src/services/calendar_screen_context.h"
#include "src/services/settings_service.h"
#include "src/services/util_service.h"
#include "src/services/widget_watch.h"

namespace mensalo {

namespace {

class WindowCalendarScreenContext final : public CalendarScreenContext {
 public:
  explicit WindowCalendarScreenContext(Gtk::Widget& screen) : watch_(WidgetWatch::make(screen)) {
    // What the provider lends is taken now: after a wait the screen may be gone.
    if (auto* provider = ServiceProvider::maybeOf(screen)) settings_ = provider->settings;
    // Held as a plain pointer that saveSettings() uses without going back to the widget, so the
    // service has to outlive this context.
    settingsService_ = &ServiceProvider::serviceOf<SettingsService>(screen);
    // The settings come from the provider, else from the authentication service, else from a fresh
    // object, so settings() never hands out null.
    if (!settings_) settings_ = ServiceProvider::serviceOf<AuthenticationService>(screen).settings;
    if (!settings_) settings_ = std::make_shared<Settings>();
  }

  bool mounted() const override { return watch_->onScreen(); }
  std::shared_ptr<const AppLocalizations> localizations() const override {
    if (Gtk::Widget* screen = watch_->get()) return AppLocalizations::of(*screen);
    return AppLocalizations::current();
  }
  std::shared_ptr<Settings> settings() const override { return settings_; }
  Future<void> saveSettings(std::shared_ptr<Settings> settings) override {
    return settingsService_->saveSettings(std::move(settings));
  }
  void showWampErrorOrFallback(std::exception_ptr error, std::string fallback) override {
    if (mounted()) UtilService::showWampErrorOrFallback(*watch_->get(), error, fallback);
  }
  Future<void> showError(std::string message) override {
    if (!mounted()) return Future<void>::ready();
    return UtilService::showError(*watch_->get(), message);
  }
  Future<void> showInfo(std::string message) override {
    if (!mounted()) return Future<void>::ready();
    return UtilService::showInfo(*watch_->get(), message);
  }
  Future<std::optional<bool>> showCartHint(std::shared_ptr<Settings> settings) override {
    // Off screen the answer is nullopt rather than false, so that no choice is made up for the
    // customer.
    if (!mounted()) return Future<std::optional<bool>>::ready(std::nullopt);
    return CartHintDialog::show(*watch_->get(), std::move(settings));
  }

 private:
  std::shared_ptr<WidgetWatch> watch_;
  std::shared_ptr<Settings> settings_;
  SettingsService* settingsService_ = nullptr;
};

}  // namespace

std::shared_ptr<CalendarScreenContext> makeCalendarScreenContext(Gtk::Widget& screen) {
  return std::make_shared<WindowCalendarScreenContext>(screen);
}

}  // namespace mensalo
