/*
 * Lists the system language and the supported languages as cards and stores the one chosen. build
 * makes the cards; a tap or a key press leads to choose, directly or through chooseSystemLanguage,
 * which first turns the platform's preferred locales into one code. choose writes the code into
 * the provider's record, starts the save and leaves the page.
 */
#include "src/screens/settings/setting_language_screen.h"

#include "src/screens/screen_services.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "mensalo/router/router.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/settings.h"
#include "src/provider/service_provider.h"
#include "src/screens/account/account_widgets.h"
#include "src/services/settings_service.h"
#include "src/themes/color_scheme.h"
#include "src/widgets/card_button.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

using accounts::text;
using AL = AppLocalizations;

// One pointer for the whole process, so a replaced lookup stays in force until setPlatformLocales
// is called again; null puts the platform's own back.
std::vector<Locale> (*localesLookup)() = &platformLocales;

bool supported(const std::string& code) {
  for (std::string_view language : AppLocalizations::supportedLanguages) {
    if (language == code) return true;
  }
  return false;
}

}  // namespace

SettingLanguageScreen::SettingLanguageScreen()
    : AccountScreen("screen_settings_language", kHeaderImage) {}

void SettingLanguageScreen::setPlatformLocales(std::vector<Locale> (*lookup)()) {
  localesLookup = lookup != nullptr ? lookup : &platformLocales;
}

std::string SettingLanguageScreen::systemLanguageCode(const std::vector<Locale>& preferred) {
  for (const Locale& locale : preferred) {
    // Brought to its canonical form before the comparison, so an older code for a language can
    // still match.
    const std::string code = canonicalLanguageCode(locale.languageCode);
    if (supported(code)) return code;
  }
  // If only "de" were supported, the locales "xx", "de" would give "de" and "xx" alone would give
  // "xx". An empty list, or a first locale without a language, ends at "en" when nothing matched.
  if (!preferred.empty() && !preferred.front().languageCode.empty()) {
    return canonicalLanguageCode(preferred.front().languageCode);
  }
  return "en";
}

std::string SettingLanguageScreen::title() const {
  return text(AppLocalizations::of(*this), &AL::screen_language_title, "App-Sprache");
}

void SettingLanguageScreen::build(Gtk::Box& body) {
  auto l10n = AppLocalizations::of(*this);
  body.pack_start(
      *accounts::paragraph(text(l10n, &AL::language_translation_notice), "language_notice"), false,
      false);
  // The language the program speaks now stands out (the system's choice is stored as the
  // language it picked).
  const std::string current = l10n ? l10n->localeCode : std::string();
  const ColorScheme scheme = WidgetTheme::current().colorScheme;
  // The references to body and scheme are used only while build runs; what stays with the card is
  // the copied choose function, once for the tap and once for the keyboard.
  auto add = [&body, &scheme](const std::string& name, const std::string& title, bool chosen,
                              std::function<void()> choose) {
    CardButtonListTileParams params;
    params.titleText = title;
    params.onTap = choose;
    params.listTileKey = name + "_tile";
    if (chosen) accounts::styleChosen(params, scheme, "language_selected");
    CardButton* card = CardButton::listTile(std::move(params));
    card->set_name(name);
    accounts::makeKeyboardCard(*card, title, choose);
    if (chosen) accounts::markChosen(*card);
    body.pack_start(*card, false, false);
  };
  // Not marked as chosen: only the resulting code is stored, so a system choice later shows at the
  // card of its language.
  add("language_system", text(l10n, &AL::language_system, "Systemsprache"), false,
      [this]() { chooseSystemLanguage(); });
  for (std::string_view language : AppLocalizations::supportedLanguages) {
    // An own copy, because the tap handler keeps the code after the loop has ended.
    const std::string code(language);
    // Each language is named in its own words, whatever the program speaks now.
    add("language_" + code, lookupAppLocalizations(code)->language_name(), code == current,
        [this, code]() { choose(code); });
  }
}

void SettingLanguageScreen::chooseSystemLanguage() {
  choose(systemLanguageCode(localesLookup()));
}

void SettingLanguageScreen::choose(const std::string& code) {
  ServiceProvider* provider = ServiceProvider::maybeOf(*this);
  // Without a record there is nothing to store the choice in, so the page stays open.
  if (provider == nullptr || !provider->settings) return;
  provider->settings->languageCode = code;
  SettingsService* store = &settingsServiceOf(provider);
  unawaited(store->saveSettings(provider->settings));
  // The save is started before this check: a page no longer shown still stores the choice, but
  // must not pop whatever page is on top now.
  if (!shown()) return;
  if (Router* router = Router::of(*this); router != nullptr && router->canPop()) router->pop();
}

}  // namespace mensalo
