#include "src/screens/login/login_dialog.h"

#include "src/models/user.h"

namespace mensalo {

Future<std::shared_ptr<User>> LoginDialog::authenticateUserDialog(Gtk::Widget&, bool,
                                                                  std::shared_ptr<User>) {
  Promise<std::shared_ptr<User>> promise;
  promise.setValue(nullptr);
  return promise.future();
}

Future<void> LoginDialog::authenticateUser(Gtk::Widget&, std::shared_ptr<User>) {
  Promise<void> promise;
  promise.setValue();
  return promise.future();
}

}  // namespace mensalo
