#pragma once

#include <memory>
#include <optional>
#include <string>

#include "mensalo/async/future.h"
#include "src/widgets/default_dialog.h"

namespace mensalo {

class AppLocalizations;
class LoginDialogField;
class User;

struct ChangePasswordDialogResult {
  std::string oldPassword;
  std::string newPassword;
};

// Asks for the old and a new password; the new one must meet the password rules before the
// dialog can be confirmed. Sends nothing itself.
class ChangePasswordDialog : public DefaultDialog {
 public:
  static constexpr const char* kName = "change_password_dialog";

  // typed and error: what the dialog comes back with after a refused change.
  ChangePasswordDialog(const std::string& displayName, std::shared_ptr<const AppLocalizations> l10n,
                       ChangePasswordDialogResult typed = {}, const std::string& error = {});

  // The two texts as typed, or none when cancelled. After a refused change the dialog is shown
  // again with what was typed and the refusal at the old password.
  static Future<std::optional<ChangePasswordDialogResult>> show(
      Gtk::Widget& context, ChangePasswordDialogResult typed = {}, std::string error = {});

  // The non-blank parts of the given name and surname joined by a blank, followed by the
  // customer number in brackets when both are known; else whichever of the two is known.
  static std::string displayNameOf(const User* user);
  // The new password field's error, none when the password meets every rule.
  static std::optional<std::string> newPasswordError(const Gtk::Widget* context,
                                                     const std::string& text);

  bool newPasswordValid() const;
  LoginDialogField& oldPasswordField() { return *state_->oldField; }
  LoginDialogField& newPasswordField() { return *state_->newField; }

 private:
  struct State {
    std::string oldText;
    std::string newText;
    LoginDialogField* oldField = nullptr;
    LoginDialogField* newField = nullptr;
    Gtk::Widget* validMark = nullptr;
  };
  ChangePasswordDialog(const std::string& displayName, std::shared_ptr<const AppLocalizations> l10n,
                       std::shared_ptr<State> state, const std::string& error);

  std::shared_ptr<State> state_;
};

}  // namespace mensalo
