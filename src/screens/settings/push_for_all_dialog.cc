/*
 * Builds the question from an icon, a paragraph and two answer buttons, and returns the future of
 * the answer. The button for the current user carries false and the one for all users true, the
 * values the caller receives. Title and message come from the catalogue of the widget the dialog
 * is opened from.
 */
#include "src/screens/settings/push_for_all_dialog.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/screens/account/account_widgets.h"
#include "src/services/util_service.h"
#include "src/widgets/default_dialog.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

using accounts::text;
using AL = AppLocalizations;

Future<std::optional<bool>> PushForAllDialog::show(Gtk::Widget& context) {
  auto l10n = AppLocalizations::of(context);
  DefaultDialogParams params;
  params.title = text(l10n, &AL::screen_settings_push_enable_all_title,
                      "Benachrichtigungen für alle Benutzer aktivieren?");
  params.maxWidth = 520;
  auto* icon = Gtk::make_managed<ui::IconGlyph>(icons::kNotifications, 40);
  icon->set_name("settings_push_for_all_icon");
  // The colour is taken from the theme once, when the dialog is built.
  icon->setColor(toRgba(WidgetTheme::current().colorScheme.primary));
  icon->set_halign(Gtk::ALIGN_CENTER);
  params.children = {icon,
                     accounts::paragraph(text(l10n, &AL::screen_settings_push_enable_all_message),
                                         "settings_push_for_all_message")};
  Gtk::Button* current = accounts::dialogAnswerButton(
      icons::kPerson, text(l10n, &AL::screen_settings_push_enable_current_user_button),
      "settings_push_for_all_current", false);
  // The class sets this button's look apart from the other answer.
  current->get_style_context()->add_class("outlined");
  Gtk::Button* all = accounts::dialogAnswerButton(
      icons::kGroup, text(l10n, &AL::screen_settings_push_enable_all_users_button),
      "settings_push_for_all_all", true);
  params.actions = {current, all};
  // The parameters are moved from here on; the dialog's name is set on the finished dialog.
  auto dialog = std::make_unique<DefaultDialog>(std::move(params));
  dialog->set_name(kName);
  return UtilService::showDialogDefault<bool>(context, std::move(dialog), false);
}

}  // namespace mensalo
