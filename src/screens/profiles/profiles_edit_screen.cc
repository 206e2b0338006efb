/*
 * Picks the page once, on attaching: the edit view when a stored user has this username, else the
 * profiles list. The two view pointers record the choice, so exactly one of them is set
 * afterwards.
 */
#include "src/screens/profiles/profiles_edit_screen.h"

#include "src/models/settings.h"
#include "src/provider/service_provider.h"
#include "src/screens/profiles/profiles_edit_view.h"
#include "src/screens/profiles/profiles_screen.h"

namespace mensalo {

ProfilesEditScreen::ProfilesEditScreen(std::string username, bool loggedIn)
    : Screen("screen_profiles"), username(std::move(username)), loggedIn(loggedIn) {}

void ProfilesEditScreen::onAttached(ServiceProvider& provider) {
  bool known = false;
  // Without settings no username counts as known, and the list is shown.
  if (provider.settings) {
    for (const auto& user : provider.settings->users) {
      if (user && user->username == username) known = true;
    }
  }
  Gtk::Widget* page = nullptr;
  if (known) {
    editView_ = Gtk::make_managed<ProfilesEditView>(username);
    page = editView_;
  } else {
    profilesView_ = Gtk::make_managed<ProfilesScreen>(loggedIn);
    page = profilesView_;
  }
  pack_start(*page, true, true);
  page->show();
}

}  // namespace mensalo
