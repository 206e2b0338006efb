/*
 * Converts the connection environment to and from text: a debug name, a parsed start option, and
 * message keys or localised texts for display. The functions hold no state, and each is a plain
 * switch over the mode. A new mode needs a case in every one of these switches, or it is presented
 * as production.
 */
#include "src/config/app_mode.h"

#include "src/generated/i18n/app_localizations.h"

namespace mensalo {

std::string toString(AppMode mode) {
  switch (mode) {
    case AppMode::production:
      return "AppMode.production";
    case AppMode::test:
      return "AppMode.test";
    case AppMode::local:
      return "AppMode.local";
    case AppMode::unitTest:
      return "AppMode.unitTest";
  }
  // Reached only by a value outside the enumeration, which a cast can produce.
  return "AppMode.production";
}

std::optional<AppMode> appModeFromStartOption(std::string_view name) {
  auto first = name.find_first_not_of(" \t");
  auto last = name.find_last_not_of(" \t");
  // Empty or blank text stops here, before the length below is computed from npos. For "  Test "
  // the first index is 2 and the last is 5, so four characters are kept.
  if (first == std::string_view::npos) return std::nullopt;
  std::string word(name.substr(first, last - first + 1));
  // Lowers ASCII letters only, so the result doesn't depend on the process locale.
  for (char& c : word)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (word == "production") return AppMode::production;
  if (word == "test") return AppMode::test;
  if (word == "local") return AppMode::local;
  // "unittest" ends here too, like any unknown word.
  return std::nullopt;
}

// Production leaves the switch and shares the final return with values outside the enumeration.
const char* AppModeExtension::nameKey(AppMode mode) {
  switch (mode) {
    case AppMode::test:
      return "app_mode_name_test";
    case AppMode::local:
      return "app_mode_name_local";
    case AppMode::unitTest:
      return "app_mode_name_unit_test";
    case AppMode::production:
      break;
  }
  return "app_mode_name_production";
}

const char* AppModeExtension::descriptionKey(AppMode mode) {
  switch (mode) {
    case AppMode::test:
      return "app_mode_description_test";
    case AppMode::local:
      return "app_mode_description_local";
    case AppMode::unitTest:
      return "app_mode_description_unit_test";
    case AppMode::production:
      break;
  }
  return "app_mode_description_production";
}

// Must pair each mode with the same message as nameKey does, since the two switches are kept
// apart.
std::string AppModeExtension::getName(AppMode mode, const AppLocalizations* l10n) {
  if (l10n == nullptr) return "";
  switch (mode) {
    case AppMode::test:
      return l10n->app_mode_name_test();
    case AppMode::local:
      return l10n->app_mode_name_local();
    case AppMode::unitTest:
      return l10n->app_mode_name_unit_test();
    case AppMode::production:
      break;
  }
  return l10n->app_mode_name_production();
}

std::string AppModeExtension::getDescription(AppMode mode, const AppLocalizations* l10n) {
  if (l10n == nullptr) return "";
  switch (mode) {
    case AppMode::test:
      return l10n->app_mode_description_test();
    case AppMode::local:
      return l10n->app_mode_description_local();
    case AppMode::unitTest:
      return l10n->app_mode_description_unit_test();
    case AppMode::production:
      break;
  }
  return l10n->app_mode_description_production();
}

}  // namespace mensalo
