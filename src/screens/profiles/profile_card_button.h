#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "mensalo/async/broadcast.h"
#include "src/config/tenant.h"
#include "src/widgets/card_button.h"

namespace mensalo {

class LeadingCircle;
class User;

// A stored profile as a card: its name, its cost centre and, while it signs in, the progress of
// the sign-in as a ring. The selected card (the signed-in current profile) is highlighted and
// marked; a card can be tapped only when a tap action is given.
class ProfileCardButton : public Gtk::Box {
 public:
  ProfileCardButton(std::shared_ptr<User> user, bool isCurrentLoggedInUser,
                    std::function<void()> onTap = {}, bool showTrailingChevron = true,
                    Tenant tenant = buildTenant());

  // The given name and surname of the first name entry of the profile's contact card, each when
  // not blank; else the customer number.
  static std::string displayName(const User& user);
  // The cost centre's name when it is not blank, else none.
  static std::optional<std::string> subtitle(const User& user);
  // The sign-in progress the ring shows: none while the profile does not sign in; a fraction
  // above 0, or none inside for a sign-in that has not reported one yet.
  static std::optional<std::optional<double>> signInProgress(const User& user);

  bool highlighted() const { return highlighted_; }
  bool tappable() const { return card_ != nullptr && card_->tappable(); }
  CardButton& card() { return *card_; }
  LeadingCircle& leading() { return *leading_; }
  const std::shared_ptr<User>& user() const { return user_; }

 private:
  void showStatus();

  std::shared_ptr<User> user_;
  bool highlighted_;
  CardButton* card_ = nullptr;
  LeadingCircle* leading_ = nullptr;
  Subscription statusSubscription_;
};

}  // namespace mensalo
