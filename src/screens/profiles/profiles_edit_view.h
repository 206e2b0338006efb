#pragma once

#include <memory>
#include <string>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "src/screens/account/account_screen.h"

namespace mensalo {

class AuthenticationService;
class User;

// The page of one stored profile: sign it in (silently when its password is remembered) or take it
// off the device.
class ProfilesEditView : public AccountScreen {
 public:
  static constexpr const char* kHeaderImage = "assets/images/header/profiles.jpg";

  explicit ProfilesEditView(std::string username);
  ~ProfilesEditView() override;

  const std::string username;

  // The stored profile being edited; null when none has the customer number.
  std::shared_ptr<User> profile() const;
  bool silentSignInRunning() const { return silentSignIn_; }
  // Given name (else the customer number) and surname, as the entries name the profile.
  static std::string nameOf(const User& user);

 protected:
  void start(ServiceProvider& provider) override;
  std::string title() const override;
  void build(Gtk::Box& body) override;

 private:
  void signIn();
  void remove();
  Future<void> signInSilently(std::shared_ptr<User> profile);
  void followSignIn(const std::shared_ptr<User>& profile);
  void leave();
  bool isCurrentSignedIn(const User& profile) const;

  AuthenticationService* authenticationService_ = nullptr;
  bool silentSignIn_ = false;
  bool left_ = false;
  Subscription settingsSubscription_;
  Subscription statusSubscription_;
};

}  // namespace mensalo
