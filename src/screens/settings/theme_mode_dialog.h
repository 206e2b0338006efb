#pragma once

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
class SettingsService;

// The choice of the theme mode: the system's, dark or light. A choice is stored in the record
// and saved at once.
class ThemeModeDialog {
 public:
  static constexpr const char* kName = "settings_theme_mode_dialog";

  ThemeModeDialog() = delete;

  // The mode chosen ("system", "dark" or "light"), none when cancelled or dismissed.
  static Future<std::optional<std::string>> show(Gtk::Widget& context,
                                                 std::shared_ptr<Settings> settings,
                                                 SettingsService& settingsService);
  // "dark" and "light" as stored, anything else "system".
  static std::string storedMode(const Settings& settings);
  // The mode's label: the catalogue's, else "Dark", "Light" or "System".
  static std::string label(const std::shared_ptr<const AppLocalizations>& l10n,
                           const std::string& mode);
};

}  // namespace mensalo
