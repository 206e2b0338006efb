#pragma once

#include <memory>

#include "mensalo/async/future.h"

namespace Gtk {
class Widget;
}

namespace mensalo {

class User;

enum class LoginDialogStep { login, recoveryChoice, recoveryPassword, recoveryCustomerNumber, recoveryDone };

// Asks for a customer profile's credentials and signs it in; also holds the access recovery.
class LoginDialog {
 public:
  // Shows the dialog, merges its answer into the given profile and signs it in; completes with the
  // profile, or nullptr when the dialog was closed without a valid login.
  static Future<std::shared_ptr<User>> authenticateUserDialog(Gtk::Widget& context,
                                                              bool openCustomerDataRecovery = false,
                                                              std::shared_ptr<User> user = nullptr);
  // Signs the profile in (connecting it when needed) and shows the alert of a failed sign-in;
  // completes when the sign-in has been started.
  static Future<void> authenticateUser(Gtk::Widget& context, std::shared_ptr<User> user);
};

}  // namespace mensalo
