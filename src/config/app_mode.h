#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mensalo {

class AppLocalizations;

// The connection environments, in this order.
enum class AppMode { production = 0, test = 1, local = 2, unitTest = 3 };

// "AppMode." and the name.
std::string toString(AppMode mode);

// The environment a start option names ("production", "test" or "local", in any case, blanks
// around ignored); nothing for any other text. The in-process unit-test environment serves tests
// only and cannot be chosen so.
std::optional<AppMode> appModeFromStartOption(std::string_view name);

struct AppModeExtension {
  static const char* nameKey(AppMode mode);
  static const char* descriptionKey(AppMode mode);
  // The localised texts; empty text without a catalogue.
  static std::string getName(AppMode mode, const AppLocalizations* l10n);
  static std::string getDescription(AppMode mode, const AppLocalizations* l10n);
};

}  // namespace mensalo
