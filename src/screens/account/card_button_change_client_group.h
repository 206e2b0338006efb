#pragma once

#include <vector>

#include "src/models/client_group.h"
#include "src/screens/account/account_action_card.h"

namespace mensalo {

// Opens the change-client-group dialog with the offered groups and sends the answer for the
// signed-in customer.
class CardButtonChangeClientGroup : public AccountActionCard {
 public:
  static constexpr const char* kName = "card_button_change_client_group";
  // Shown whenever the change fails, in place of any message of the backend's.
  static constexpr const char* kFailedText = "Konnte Benutzergruppe nicht ändern!";

  explicit CardButtonChangeClientGroup(std::vector<ClientGroup> offered);

  const std::vector<ClientGroup>& offered() const { return offered_; }

 protected:
  Future<void> run() override;

 private:
  std::vector<ClientGroup> offered_;
};

}  // namespace mensalo
