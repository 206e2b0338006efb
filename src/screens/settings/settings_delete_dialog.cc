/*
 * Asks before the settings are deleted and returns the future of the answer; the deletion itself
 * is left to the caller. The cancel button carries false and the delete button true, so a caller
 * has to act on true alone and treat a missing value like a cancel.
 */
#include "src/screens/settings/settings_delete_dialog.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/screens/account/account_widgets.h"
#include "src/services/util_service.h"
#include "src/widgets/default_dialog.h"

namespace mensalo {
namespace {

using accounts::text;
using AL = AppLocalizations;

}  // namespace

Future<std::optional<bool>> SettingsDeleteDialog::show(Gtk::Widget& context) {
  auto l10n = AppLocalizations::of(context);
  DefaultDialogParams params;
  params.title = text(l10n, &AL::screen_settings_delete_dialog_title, "Einstellungen löschen");
  params.maxWidth = 520;
  params.children = {accounts::paragraph(
      text(l10n, &AL::screen_settings_delete_dialog_explanation,
           "Sind Sie sich sicher, dass Sie alle Einstellungen und Profile der App löschen "
           "möchten?"),
      "settings_delete_dialog_explanation")};
  // The label is shared with the cart's order dialog, so a new wording there changes this button
  // too.
  Gtk::Button* cancel = accounts::dialogAnswerButton(
      icons::kClose, text(l10n, &AL::screen_cart_order_dialog_cancel_button, "Abbrechen"),
      "settings_delete_dialog_cancel", false);
  Gtk::Button* remove = accounts::dialogAnswerButton(
      icons::kDelete, text(l10n, &AL::screen_settings_delete_dialog_button_delete, "Löschen"),
      "settings_delete_dialog_delete", true);
  // Marks the answer that cannot be taken back with the error look.
  remove->get_style_context()->add_class("error");
  params.actions = {cancel, remove};
  auto dialog = std::make_unique<DefaultDialog>(std::move(params));
  dialog->set_name(kName);
  return UtilService::showDialogDefault<bool>(context, std::move(dialog));
}

}  // namespace mensalo
