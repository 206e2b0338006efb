#pragma once

#include <string>

#include "src/screens/screen.h"

namespace mensalo {

class ProfilesEditView;
class ProfilesScreen;

// One stored profile, by its customer number. A customer number that no stored profile has (a
// stale link, a profile deleted meanwhile) shows the profiles list instead.
class ProfilesEditScreen : public Screen {
 public:
  // loggedIn: the signed-in area's page (for the profiles list shown in place of an unknown one).
  explicit ProfilesEditScreen(std::string username, bool loggedIn = false);

  const std::string username;
  const bool loggedIn;

  // The profile's page, or null while the list stands in for it.
  ProfilesEditView* editView() const { return editView_; }
  ProfilesScreen* profilesView() const { return profilesView_; }

 protected:
  void onAttached(ServiceProvider& provider) override;

 private:
  ProfilesEditView* editView_ = nullptr;
  ProfilesScreen* profilesView_ = nullptr;
};

}  // namespace mensalo
