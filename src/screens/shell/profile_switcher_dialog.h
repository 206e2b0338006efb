#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "src/widgets/default_dialog.h"

namespace mensalo {

class AppLocalizations;
class User;

enum class ProfileDialogCommand { select };

// What the profile switcher closes with when a profile was chosen.
struct ProfileDialogResult {
  ProfileDialogCommand command = ProfileDialogCommand::select;
  std::shared_ptr<User> user;
};

// Lists the stored profiles as cards; a card that can be switched to closes the dialog with it.
class ProfileSwitcherDialog : public DefaultDialog {
 public:
  using UserTest = std::function<bool(const std::shared_ptr<User>&)>;

  ProfileSwitcherDialog(std::vector<std::shared_ptr<User>> profiles, UserTest isCurrentLoggedInUser,
                        UserTest canSwitchTo,
                        std::shared_ptr<const AppLocalizations> catalogue = nullptr);

  // The toolkit's own cancel label, for windows without a message catalogue.
  static std::string toolkitCancelLabel();
};

}  // namespace mensalo
