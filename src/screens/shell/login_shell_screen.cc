#include "src/screens/shell/login_shell_screen.h"

#include "src/screens/shell/app_scaffold.h"

namespace mensalo {

LoginShellScreen::LoginShellScreen(Gtk::Widget& navigator, const LocationState& state)
    : Screen("screen_logout_shell"), navigator_(navigator), state_(state) {
  navigator_.reference();
  scaffold_ = Gtk::make_managed<AppScaffold>();
  pack_start(*scaffold_, true, true);
  scaffold_->setBody(&navigator_);
  scaffold_->show();
}

LoginShellScreen::~LoginShellScreen() {
  navigator_.unreference();
}

std::vector<Navigation> LoginShellScreen::drawerDestinationsForRole(
    const std::optional<std::string>& role) {
  return NavigationExtention::drawerDestinationsForRole(role);
}

std::string LoginShellScreen::accountName(const std::shared_ptr<User>&) {
  return {};
}
bool LoginShellScreen::isCurrentLoggedInUser(const std::shared_ptr<User>&,
                                             const std::shared_ptr<User>&) {
  return false;
}
bool LoginShellScreen::shouldSwitchToUser(const std::shared_ptr<User>&,
                                          const std::shared_ptr<User>&) {
  return false;
}
void LoginShellScreen::locationChanged(const LocationState& state) {
  state_ = state;
}
void LoginShellScreen::updateSelectedRoute(const LocationState&) {}
Future<void> LoginShellScreen::showProfileSwitcher(Gtk::Widget&, std::shared_ptr<User>,
                                                   std::vector<std::shared_ptr<User>>) {
  return Future<void>::ready();
}
Future<void> LoginShellScreen::switchToUser(Gtk::Widget&, std::shared_ptr<User>,
                                            std::shared_ptr<User>) {
  return Future<void>::ready();
}
void LoginShellScreen::openProfiles(Gtk::Widget&) {}
void LoginShellScreen::onAttached(ServiceProvider&) {}

}  // namespace mensalo
