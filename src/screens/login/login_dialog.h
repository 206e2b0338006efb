#pragma once

#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "mensalo/async/future.h"
#include "src/config/tenant.h"

namespace Gtk {
class Widget;
class Entry;
}  // namespace Gtk

namespace mensalo {

class AppLocalizations;
class AuthenticationService;
class DefaultDialog;
class LoginDialogField;
class Settings;
class User;
namespace ui {
class IconGlyph;
}

enum class LoginDialogStep {
  login,
  recoveryChoice,
  recoveryPassword,
  recoveryCustomerNumber,
  recoveryDone
};

// What the dialog reaches: the authentication service, the settings record and the tenant of
// the screen that opened it.
struct LoginDialogServices {
  AuthenticationService* authenticationService = nullptr;
  std::shared_ptr<Settings> settings;
  Tenant tenant = Tenant::orv;
};

// What the user typed into a login dialog whose sign-in then failed, and why it failed: the dialog
// comes back with it, so that another try needs no retyping. The password goes when the backend
// refused the credentials.
struct LoginDialogDraft {
  std::string customerNumber;
  std::string password;
  bool rememberMe = false;
  // Shown at the password field; empty: nothing.
  std::string error;
};

// Asks for a customer profile's credentials and signs it in; also holds the access recovery, in
// which a customer who forgot the password or the customer number asks for an e-mail.
class LoginDialog : public Gtk::Box {
 public:
  // user: the stored profile whose password is asked for; none for a new profile.
  LoginDialog(std::shared_ptr<User> user, bool openCustomerDataRecovery,
              LoginDialogServices services, std::shared_ptr<const AppLocalizations> catalogue,
              std::optional<LoginDialogDraft> draft = std::nullopt);
  ~LoginDialog() override;

  // Shows the dialog, merges its answer into the given profile and signs it in; completes with the
  // profile, or nullptr when the dialog was closed without a valid login. A sign-in that then
  // fails brings the dialog back with what was typed and the failure, until one succeeds or the
  // dialog is closed.
  static Future<std::shared_ptr<User>> authenticateUserDialog(Gtk::Widget& context,
                                                              bool openCustomerDataRecovery = false,
                                                              std::shared_ptr<User> user = nullptr);
  // Signs the profile in (connecting it when needed) and shows the alert of a failed sign-in;
  // completes when the sign-in has been started.
  static Future<void> authenticateUser(Gtk::Widget& context, std::shared_ptr<User> user);

  // The language code the recovery mails are asked in: the settings' language, deprecated codes
  // replaced by their current ones, trimmed.
  static std::string recoveryLanguageCode(const Settings* settings);

  LoginDialogStep step() const { return step_; }
  bool busy() const { return busy_; }
  const std::optional<std::string>& recoveryError() const { return recoveryError_; }
  // The failure of the sign-in this dialog came back after, shown at the password field.
  const std::string& signInError() const { return signInError_; }
  // The profile the dialog answers with.
  const std::shared_ptr<User>& editedUser() const { return editedUser_; }

 private:
  void rebuild();
  std::unique_ptr<DefaultDialog> buildFrame();
  std::vector<Gtk::Widget*> buildLoginForm(DefaultDialog& dialog);
  std::vector<Gtk::Widget*> buildRecoveryChoice();
  // The body of the password reset (password) or of the customer-number reminder.
  std::vector<Gtk::Widget*> buildRecoveryRequest(bool password);
  void appendRecoveryStatus(std::vector<Gtk::Widget*>& items);

  std::optional<std::string> checkUsername(const std::string& text) const;
  std::optional<std::string> checkPassword(const std::string& text) const;
  void setObscurePassword(bool obscure);

  void onSubmit(bool valid);
  Future<void> submitLoginForm(bool valid, bool isKeyboardSubmit = false);
  void openRecoveryFlow();
  void setStep(LoginDialogStep step);
  Future<void> requestPasswordForgotten();
  Future<void> requestCustomerNumberForgotten();
  // Sends one recovery mail request; the value has been checked already.
  Future<void> requestRecoveryMail(bool password, std::string value);
  Future<void> showRecoveryError(std::exception_ptr failure, std::optional<std::string> fallback);
  std::string text(std::string (AppLocalizations::*message)() const) const;

  std::shared_ptr<User> user_;
  LoginDialogServices services_;
  std::shared_ptr<const AppLocalizations> catalogue_;

  std::string usernameText_;
  std::string passwordText_;
  std::string recoveryCustomerNumberText_;
  std::string recoveryEmailText_;
  const std::regex emailPattern_{R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)"};
  std::shared_ptr<User> editedUser_;
  bool obscurePassword_ = true;
  bool busy_ = false;
  std::optional<std::string> recoveryError_;
  std::string signInError_;
  LoginDialogStep step_ = LoginDialogStep::login;

  // The frame of the current step; replaced on every rebuild.
  std::unique_ptr<DefaultDialog> frame_;
  Gtk::Entry* passwordEntry_ = nullptr;
  ui::IconGlyph* passwordToggleIcon_ = nullptr;
  sigc::connection themeConnection_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo
