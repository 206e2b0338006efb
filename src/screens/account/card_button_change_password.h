#pragma once

#include "src/screens/account/account_action_card.h"

namespace mensalo {

// Opens the change-password dialog and changes the signed-in customer's password with its answer;
// a success is confirmed in a dialog of its own.
class CardButtonChangePassword : public AccountActionCard {
 public:
  static constexpr const char* kName = "card_button_change_password";
  static constexpr const char* kSuccessDialogName = "change_password_success_dialog";

  CardButtonChangePassword();

 protected:
  Future<void> run() override;
};

}  // namespace mensalo
