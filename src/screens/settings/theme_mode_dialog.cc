/*
 * Shows a dialog with one card each for the system, dark and light theme modes and yields the mode
 * picked. The stored mode is read once on opening and decides which card is marked. Picking a card
 * writes the mode into the shared settings record, starts saving it and closes the dialog with the
 * mode's name, which completes the future handed to the caller.
 */
#include "src/screens/settings/theme_mode_dialog.h"

#include <any>

#include "src/generated/i18n/app_localizations.h"
#include "src/models/settings.h"
#include "src/screens/account/account_widgets.h"
#include "src/services/settings_service.h"
#include "src/services/util_service.h"
#include "src/themes/theme.h"
#include "src/widgets/card_button.h"
#include "src/widgets/default_dialog.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

using accounts::text;
using AL = AppLocalizations;

std::string ThemeModeDialog::storedMode(const Settings& settings) {
  // An unset mode becomes an empty string here and so falls through to "system", as does a value
  // such as "blue".
  const std::string mode = settings.themeMode.value_or("");
  return mode == "dark" || mode == "light" ? mode : "system";
}

std::string ThemeModeDialog::label(const std::shared_ptr<const AppLocalizations>& l10n,
                                   const std::string& mode) {
  if (mode == "dark") return text(l10n, &AL::screen_settings_theme_mode_dark, "Dark");
  if (mode == "light") return text(l10n, &AL::screen_settings_theme_mode_light, "Light");
  // Anything but the two known names gets the system label, in line with storedMode.
  return text(l10n, &AL::screen_settings_theme_mode_system, "System");
}

Future<std::optional<std::string>> ThemeModeDialog::show(Gtk::Widget& context,
                                                         std::shared_ptr<Settings> settings,
                                                         SettingsService& settingsService) {
  auto l10n = AppLocalizations::of(context);
  // Without a record the dialog still opens, with the system card marked.
  const std::string stored = settings ? storedMode(*settings) : std::string("system");
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  DefaultDialogParams params;
  params.title = text(l10n, &AL::screen_settings_title_dark_mode, "Dark Mode");
  params.maxWidth = 520;
  // The builder and the card callbacks share ownership of the record, but hold the service by
  // reference, so the service has to outlive the dialog. The colour scheme is copied, so it does
  // not depend on the current theme object staying in place.
  params.childrenBuilder = [l10n, stored, settings, &settingsService, scheme](Gtk::Widget& dialog) {
    std::vector<Gtk::Widget*> options;
    for (const char* mode : {"system", "dark", "light"}) {
      const std::string name = mode;
      const bool selected = name == stored;
      // One callback serves both the tap and the keyboard. Without a record nothing is stored, yet
      // the dialog still closes and returns the mode.
      std::function<void()> choose = [&dialog, name, settings, &settingsService]() {
        if (settings) {
          settings->themeMode = name;
          // The save is not awaited: the dialog closes at once, and the record already carries the
          // new mode while the write runs.
          unawaited(settingsService.saveSettings(settings));
        }
        // The std::any holds a std::string, the type showDialogDefault is asked for below; a bare
        // const char* would be a different type to std::any.
        UtilService::closeDialog(dialog, std::any(name));
      };
      CardButtonListTileParams option;
      option.titleText = label(l10n, name);
      option.onTap = choose;
      option.listTileKey = "settings_theme_mode_" + name + "_tile";
      // The stored mode stands out.
      if (selected) accounts::styleChosen(option, scheme, "settings_theme_mode_selected");
      CardButton* card = CardButton::listTile(option);
      card->set_name("settings_theme_mode_" + name);
      accounts::makeKeyboardCard(*card, *option.titleText, choose);
      if (selected) accounts::markChosen(*card);
      options.push_back(card);
    }
    return options;
  };
  params.actions = {accounts::dialogCancelButton(l10n, "settings_theme_mode_cancel")};
  auto dialog = std::make_unique<DefaultDialog>(std::move(params));
  dialog->set_name(kName);
  return UtilService::showDialogDefault<std::string>(context, std::move(dialog));
}

}  // namespace mensalo
