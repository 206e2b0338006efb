/*
 * Builds the dialog that collects an old and a new password and returns both as typed. The texts
 * live in a shared State that the fields, the check mark and the submit handler use. Only the new
 * password is checked here, by a validator registered with the form, and an invalid form keeps the
 * dialog open. After a refused change the caller opens a new dialog with the earlier texts and an
 * error, which is then shown at the old password.
 */
#include "src/screens/account/change_password_dialog.h"

#include "src/screens/screen_services.h"

#include <gtkmm/entry.h>
#include <gtkmm/togglebutton.h>

#include <any>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/extensions/text.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/account/account_widgets.h"
#include "src/screens/login/login_dialog_parts.h"
#include "src/services/authentication_service.h"
#include "src/services/util_service.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

using accounts::text;
using AL = AppLocalizations;

// The eye button that shows or hides the field's text; pressed while the text is shown.
Gtk::ToggleButton* obscureToggle(LoginDialogField& field, const std::string& name,
                                 const std::string& accessibleName) {
  auto* toggle = Gtk::make_managed<Gtk::ToggleButton>();
  toggle->set_name(name);
  toggle->get_style_context()->add_class("text");
  auto* glyph = Gtk::make_managed<ui::IconGlyph>(icons::kVisibilityOff, 22);
  toggle->add(*glyph);
  accounts::setAccessibleName(*toggle, accessibleName);
  Gtk::Entry* entry = &field.entry();
  // The toggle starts released, so the entry starts with its text hidden, matching the first
  // glyph.
  entry->set_visibility(false);
  entry->set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
  toggle->signal_toggled().connect([toggle, glyph, entry]() {
    const bool shown = toggle->get_active();
    entry->set_visibility(shown);
    glyph->setCodepoint(shown ? icons::kVisibility : icons::kVisibilityOff);
  });
  return toggle;
}

}  // namespace

// Uses the first name of the client's card. Given name " Mia ", no surname and number 4711 give
// "Mia (4711)"; without the number it is "Mia", without the name "4711". A null user, as when
// nobody is signed in, gives an empty string.
std::string ChangePasswordDialog::displayNameOf(const User* user) {
  if (user == nullptr) return {};
  std::string name;
  if (user->client && user->client->vCard && !user->client->vCard->names.empty()) {
    const VCardName& first = user->client->vCard->names.front();
    for (const auto& part : {first.givenName, first.surname}) {
      const std::string piece = trimmed(part.value_or(""));
      if (piece.empty()) continue;
      if (!name.empty()) name += " ";
      name += piece;
    }
  }
  const std::string number = user->username.value_or("");
  if (!name.empty() && !number.empty()) return name + " (" + number + ")";
  return name.empty() ? number : name;
}

// The message names what is still missing in brackets behind the general text. Without a context
// widget the current localizations are used.
std::optional<std::string> ChangePasswordDialog::newPasswordError(const Gtk::Widget* context,
                                                                  const std::string& value) {
  const std::string missing = UtilService::missingPasswordEntities(context, value);
  if (missing.empty()) return std::nullopt;
  auto l10n = context != nullptr ? AppLocalizations::of(*context) : AppLocalizations::current();
  return text(l10n, &AL::screen_change_password_dialog_input_label_new_password_validation_info,
              "Das Passwort ist nicht sicher genug") +
         " (" + missing + ")";
}

// Moves the earlier texts into a new State and delegates, because the base class parameters are
// built from that State before state_ exists.
ChangePasswordDialog::ChangePasswordDialog(const std::string& displayName,
                                           std::shared_ptr<const AppLocalizations> l10n,
                                           ChangePasswordDialogResult typed,
                                           const std::string& error)
    : ChangePasswordDialog(displayName, l10n,
                           std::make_shared<State>(State{.oldText = std::move(typed.oldPassword),
                                                         .newText = std::move(typed.newPassword)}),
                           error) {}

// The lambda runs before any member exists and so works on the state argument. What needs the
// finished dialog, such as its form and submit(), follows in the constructor body.
ChangePasswordDialog::ChangePasswordDialog(const std::string& displayName,
                                           std::shared_ptr<const AppLocalizations> l10n,
                                           std::shared_ptr<State> state, const std::string& error)
    : DefaultDialog([&] {
        DefaultDialogParams params;
        // This title takes the name as an argument, so it does not go through text() and needs its
        // own fallback when there are no localizations.
        params.title = l10n ? l10n->screen_change_password_dialog_title(displayName)
                            : "Passwort für " + displayName + " ändern";
        params.showSubmit = true;
        params.submitLabel =
            text(l10n, &AL::screen_change_password_dialog_button_submit, "Passwort ändern");
        params.maxWidth = 520;
        params.onSubmit = [state](Gtk::Widget& dialog, bool valid) {
          // An invalid new password leaves the dialog open with the texts in place.
          if (!valid) return;
          UtilService::closeDialog(
              dialog, std::any(ChangePasswordDialogResult{state->oldText, state->newText}));
        };
        const std::string oldLabel = text(
            l10n, &AL::screen_change_password_dialog_input_label_old_password, "Altes Passwort");
        const std::string newLabel = text(
            l10n, &AL::screen_change_password_dialog_input_label_new_password, "Neues Passwort");
        // The old password is the backend's to judge: no check of its own.
        state->oldField = Gtk::make_managed<LoginDialogField>("change_password_dialog_old",
                                                              oldLabel, state->oldText);
        state->oldField->setTrailing(
            obscureToggle(*state->oldField, "change_password_dialog_old_toggle", oldLabel));
        state->newField = Gtk::make_managed<LoginDialogField>(
            "change_password_dialog_new", newLabel, state->newText,
            [field = &state->newField](const std::string& value) {
              return newPasswordError(*field, value);
            });
        // The new password field has room for one trailing widget, so the check mark and the eye
        // button share a box.
        auto* trailing = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
        auto* mark = Gtk::make_managed<ui::IconGlyph>(icons::kCheck, 22);
        mark->set_name("change_password_dialog_new_valid");
        mark->set_valign(Gtk::ALIGN_CENTER);
        mark->setColor(toRgba(WidgetTheme::current().colorScheme.primary));
        state->validMark = mark;
        trailing->pack_start(*mark, false, false);
        trailing->pack_start(
            *obscureToggle(*state->newField, "change_password_dialog_new_toggle", newLabel), false,
            false);
        state->newField->setTrailing(trailing);
        params.children = {state->oldField, state->newField};
        params.actions = {accounts::dialogCancelButton(l10n, "change_password_dialog_cancel")};
        return params;
      }()),
      state_(std::move(state)) {
  set_name(kName);
  // Registers the new password's check with the form, whose verdict the submit handler gets as
  // valid. The old field is not registered, so even an empty old password can be submitted.
  form().addField([state = state_]() { return state->newField->validate(); });
  auto updateMark = [state = state_]() {
    state->validMark->set_visible(UtilService::validatePassword(state->newText));
  };
  state_->newField->entry().signal_changed().connect(updateMark);
  // Without this a show_all() on the dialog would reveal the mark whatever the password is.
  state_->validMark->set_no_show_all(true);
  // Called once by hand, because no change signal comes for a text that was there from the start,
  // such as one brought back after a refusal.
  updateMark();
  // Enter in the old field moves on to the new one; Enter in the new field submits.
  state_->oldField->entry().signal_activate().connect(
      [state = state_]() { state->newField->entry().grab_focus(); });
  state_->newField->entry().signal_activate().connect([this]() { submit(); });
  if (!error.empty()) {
    // Back after a refusal: it stands at the old password, which the next try starts with, its
    // text selected so that typing replaces it.
    state_->oldField->showMessage(error);
    Gtk::Entry* old = &state_->oldField->entry();
    // The handler needs its own connection, which exists only once connect() has returned, so both
    // share this holder. Disconnecting at the first map keeps a later one from taking the focus
    // again.
    auto once = std::make_shared<sigc::connection>();
    *once = old->signal_map().connect([old, once]() {
      once->disconnect();
      old->grab_focus();
    });
  }
}

bool ChangePasswordDialog::newPasswordValid() const {
  // Applies the same check to the same text as the mark does.
  return UtilService::validatePassword(state_->newText);
}

Future<std::optional<ChangePasswordDialogResult>> ChangePasswordDialog::show(
    Gtk::Widget& context, ChangePasswordDialogResult typed, std::string error) {
  AuthenticationService* auth = &authenticationServiceOf(context);
  // The name is read when the dialog opens and does not follow a later change of the user.
  auto dialog = std::make_unique<ChangePasswordDialog>(displayNameOf(auth->currentUser.get()),
                                                       AppLocalizations::of(context),
                                                       std::move(typed), error);
  return UtilService::showDialogDefault<ChangePasswordDialogResult>(context, std::move(dialog));
}

}  // namespace mensalo
