#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>

#include "src/widgets/card_button.h"

namespace mensalo {

class User;

// A stored profile as a card: its name and its customer number. The current signed-in profile is
// highlighted; the card can be tapped only when a tap action is given.
class ProfileCardButton : public Gtk::Box {
 public:
  ProfileCardButton(std::shared_ptr<User> user, bool isCurrentLoggedInUser,
                    std::function<void()> onTap = {}, bool showTrailingChevron = true);

  // The given name and surname of the first name entry of the profile's contact card, each when
  // not blank; else the customer number.
  static std::string displayName(const User& user);

  bool highlighted() const { return highlighted_; }
  bool tappable() const { return card_ != nullptr && card_->tappable(); }
  CardButton& card() { return *card_; }
  const std::shared_ptr<User>& user() const { return user_; }

 private:
  std::shared_ptr<User> user_;
  bool highlighted_;
  CardButton* card_ = nullptr;
};

}  // namespace mensalo
