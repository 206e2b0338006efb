#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "mensalo/async/future.h"

namespace Gtk {
class Widget;
}

namespace mensalo {

class AppLocalizations;
class Settings;

// The screen a calendar operation was started from, as the service sees it across its waits:
// whether it is still shown, its texts, its settings record and the dialogs it shows. The service
// knows no widgets; the layer that owns the dialogs implements this and hands a factory to
// CalendarService::setScreenContextFactory.
class CalendarScreenContext {
 public:
  virtual ~CalendarScreenContext() = default;

  // Still inside a window; dialogs are shown only then.
  virtual bool mounted() const = 0;
  // The catalogue of the screen's language; nullptr when none is loaded.
  virtual std::shared_ptr<const AppLocalizations> localizations() const = 0;
  // The one shared settings record the screen works with.
  virtual std::shared_ptr<Settings> settings() const = 0;
  virtual Future<void> saveSettings(std::shared_ptr<Settings> settings) = 0;

  // The backend's "userMessage" of a WAMP error, else the fallback; does not wait.
  virtual void showWampErrorOrFallback(std::exception_ptr error, std::string fallback) = 0;
  // Complete when the alert is closed (at once when nothing is shown).
  virtual Future<void> showError(std::string message) = 0;
  virtual Future<void> showInfo(std::string message) = 0;
  // The cart hint for this very record: the switch's value when confirmed, none when dismissed.
  virtual Future<std::optional<bool>> showCartHint(std::shared_ptr<Settings> settings) = 0;
};

}  // namespace mensalo
