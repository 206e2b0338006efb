/*
 * Takes the display language from the text catalogue, either the one belonging to a widget or the
 * process-wide one.
 */
#include "src/extensions/display_language.h"

#include "src/generated/i18n/app_localizations.h"

namespace mensalo {
namespace {

// A null catalogue is allowed and gives "de".
std::string languageOf(const std::shared_ptr<const AppLocalizations>& catalogue) {
  return catalogue ? catalogue->localeCode : std::string("de");
}

}  // namespace

std::string displayLanguageOf(const Gtk::Widget& context) {
  return languageOf(AppLocalizations::of(context));
}

std::string displayLanguage() {
  return languageOf(AppLocalizations::current());
}

}  // namespace mensalo
