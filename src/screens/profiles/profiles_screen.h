#pragma once

#include <memory>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "src/screens/account/account_screen.h"

namespace mensalo {

class AuthenticationService;
class ProfileCardButton;
class User;

// The stored profiles with their sign-in states, and the ways to get another profile onto the
// device; loggedIn tells the signed-in area's page from the signed-out one.
class ProfilesScreen : public AccountScreen {
 public:
  static constexpr const char* kHeaderImage = "assets/images/header/profiles.jpg";
  // From this window width on, the profiles and the service card stand side by side.
  static constexpr int kWideFrom = 1100;
  static constexpr int kPairMaxWidth = 800;
  // Below this width the service card leaves out its large picture.
  static constexpr int kSupportIconFrom = 800;

  explicit ProfilesScreen(bool loggedIn);
  ~ProfilesScreen() override;

  const bool loggedIn;

  // The profile cards shown now, in stored order.
  const std::vector<ProfileCardButton*>& cards() const { return cards_; }

 protected:
  void start(ServiceProvider& provider) override;
  std::string title() const override;
  void build(Gtk::Box& body) override;
  int widthClass(int windowWidth) const override;

 private:
  std::string basePath() const;
  Gtk::Widget* buildColumn();
  Gtk::Widget* buildActionCard(bool withPicture);
  void addProfile(bool recovery);
  void openEdit(const std::shared_ptr<User>& profile);
  bool isSelected(const User& profile) const;

  AuthenticationService* authenticationService_ = nullptr;
  std::vector<ProfileCardButton*> cards_;
  Subscription settingsSubscription_;
  Subscription authenticatedSubscription_;
  sigc::connection mapWatch_;
};

}  // namespace mensalo
