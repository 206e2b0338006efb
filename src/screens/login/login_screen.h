#pragma once

#include <sigc++/connection.h>

#include <memory>
#include <optional>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "src/enums/check_version_status.h"
#include "src/screens/screen.h"

namespace Gtk {
class Overlay;
class EventBox;
}  // namespace Gtk

namespace mensalo {

class AppScaffold;
class Settings;
class User;

// The start screen of the signed-out area: the stored profiles (a tap signs one in), the add-user
// card, the version check with its update and failure cards, the footer buttons and the drawer.
class LoginScreen : public Screen {
 public:
  // openAccessRecovery: opens the login dialog's access recovery after the first successful check.
  explicit LoginScreen(bool openAccessRecovery = false);
  ~LoginScreen() override;

  const std::optional<CheckVersionStatus>& versionStatus() const { return versionStatus_; }
  bool checkingVersion() const { return checkingVersion_; }
  bool wide() const { return wide_; }
  AppScaffold& scaffold() { return *scaffold_; }

  // Runs the version check; an unforced one does nothing after a successful answer.
  void checkVersion(bool force = false);
  // The retry of a failed check: its loader stays at least a moment, so that a check that fails
  // at once is still seen to have been tried.
  void retryVersionCheck();
  static constexpr std::int64_t kRetryLoaderMs = 700;

 protected:
  void onAttached(ServiceProvider& provider) override;

 private:
  void rebuildLayout();
  void rebuildCards();
  void buildCards();
  void syncWebView();
  std::vector<std::shared_ptr<User>> shownProfiles() const;
  void signIn(const std::shared_ptr<User>& user);
  void addUser();
  void follow(const std::shared_ptr<User>& user);
  void openFooterTarget(const std::string& path);
  void openUpdateLink();
  void openDrawer();
  void afterVersionCheck();
  void applyVersionAnswer(CheckVersionStatus status);
  void showMigrationDialog(const std::shared_ptr<Settings>& settings);

  bool openAccessRecovery_;
  std::optional<CheckVersionStatus> versionStatus_;
  bool checkingVersion_ = false;
  bool initialVersionCheckStarted_ = false;
  bool accessRecoveryScheduled_ = false;
  bool wide_ = false;
  bool cardsRebuildPending_ = false;
  // What the layout shown was built for: a new provider that changes none of it (the loaded
  // settings at the start) renews the cards only.
  struct LayoutKey;
  std::unique_ptr<LayoutKey> builtFor_;
  std::int64_t loaderUntil_ = 0;

  AppScaffold* scaffold_ = nullptr;
  Gtk::Overlay* page_ = nullptr;
  Gtk::EventBox* surface_ = nullptr;
  Gtk::Widget* webView_ = nullptr;
  Gtk::Box* cards_ = nullptr;

  Subscription settingsSubscription_;
  Subscription migrationSubscription_;
  Subscription modeSubscription_;
  std::vector<Subscription> statusSubscriptions_;
  sigc::connection providerConnection_;
  sigc::connection themeConnection_;
  sigc::connection controllerConnection_;
  sigc::connection widthConnection_;
};

}  // namespace mensalo
