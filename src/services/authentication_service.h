#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "mensalo/async/scheduler.h"
#include "src/config/app_mode.h"
#include "src/config/environment.h"
#include "src/config/tenant.h"
#include "src/enums/check_version_status.h"
#include "src/models/change_contract.h"
#include "src/models/client_group.h"
#include "src/models/settings.h"
#include "src/models/user.h"

namespace mensalo::wamp {
class Session;
class WampCraAuthentication;
}  // namespace mensalo::wamp

namespace mensalo {

class SettingsService;
struct TenantConfig;

// An operation was asked for in a state that does not allow it.
class AuthenticationStateError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A profile's sign-in did not reach its outcome in time.
class SignInTimeoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Connects the customer profiles to the backend, signs them in, keeps the current one connected,
// and carries the account procedures that need a session. One instance for the process.
class AuthenticationService {
 public:
  static AuthenticationService& instance();

  // Tests make their own; the program uses instance().
  explicit AuthenticationService(SettingsService& settingsService);
  ~AuthenticationService();
  AuthenticationService(const AuthenticationService&) = delete;
  AuthenticationService& operator=(const AuthenticationService&) = delete;

  // A profile became the one being signed in or the current one.
  Stream<std::shared_ptr<User>> onChange() { return onChange_.stream(); }
  // A profile's sign-in completed, or its data changed.
  Stream<std::shared_ptr<User>> onAuthenticatedUser() { return onAuthenticatedUser_.stream(); }
  // The connection environment changed.
  Stream<AppMode> onModeChange() { return onModeChange_.stream(); }

  std::shared_ptr<Settings> settings;
  bool shouldStayConnected = false;
  bool isTearingDown = false;
  bool isChangingEnvironment = false;
  bool isReconnectScheduled = false;
  Timer reconnectTimer;
  std::int64_t connectAttemptCounter = 0;
  std::int64_t activeConnectAttempt = 0;
  bool lastErrorWasTransient = false;
  std::shared_ptr<User> currentUser;
  std::optional<ChangeContract> changeContract;
  std::vector<ClientGroup> upgradeClientGroups;

  AppMode mode() const { return mode_; }
  // Every later environment lookup uses the new mode; it is not persisted.
  void setMode(AppMode mode);
  Tenant tenant() const { return tenant_; }
  void setTenant(Tenant tenant);
  // The tenant last given to any instance; the procedure names are built with it.
  static Tenant currentTenant();
  const TenantConfig& currentTenantConfig() const;

  std::string procedureGetCurrentClient() const;
  std::string procedureGetCurrentCompanyData() const;
  std::string procedureGetCurrentChangeContract() const;
  std::string procedureGetUpgradeClientGroups() const;
  std::string procedureChangeUserPassword() const;
  std::string procedureSetOrderConfirmationMailSettings() const;
  std::string procedureSetUpgradeClientGroup() const;
  std::string procedureCheckEndpoint() const;
  std::string procedureSendUserForgottenPasswordMail() const;
  std::string procedureSendUserForgottenCustomerNumberMail() const;

  // Builds a new WAMP client for the profile (not connected) and stores it in its wampClient.
  Future<void> setupClientConnection(std::shared_ptr<User> user, Tenant tenant,
                                     std::shared_ptr<Settings> settings);
  // Signs the profile in. Completes once the attempt has started (or the re-use of a connected
  // profile has finished); the outcome arrives as the profile's statuses.
  Future<void> authenticate(std::shared_ptr<User> user, std::shared_ptr<Settings> settings,
                            bool requireBiometrics = true, bool silent = false);
  // True when it started a sign-in of the last user.
  Future<bool> tryAutoLogin(std::shared_ptr<Settings> settings, Tenant tenant);
  static bool requiresClientBootstrap(const std::optional<std::string>& role);
  static std::optional<std::string> resolvedAuthenticatedRole(
      const std::string& welcomeRole, const std::optional<std::string>& storedRole);
  // Forgets the bootstrap data of the current profile.
  void dispose();

  // Schedules a reconnect of the current profile when it should be connected and is not.
  Future<void> ensureAuthenticated();
  Future<void> triggerForegroundDisconnect();
  // Closes the profile's session and client, each within 1 s; never fails.
  Future<void> disconnectClient(std::shared_ptr<User> user);

  // Signs the current profile out and forgets the stored keys of every profile.
  Future<void> logout(std::shared_ptr<Settings> settings);
  // Takes the profile off this device: out of the stored list, its key forgotten, signed out with
  // its session closed (the current profile leaves no current one behind); then saves the record.
  // Other connected profiles stay connected.
  Future<void> removeProfile(std::shared_ptr<User> profile, std::shared_ptr<Settings> settings);
  // Signs every profile out, closes every session and forgets every key, then stores `fresh` in
  // place of `settings` everywhere (SettingsService::replaceSettings). Fails when the storage
  // could not be written; the profiles are signed out all the same.
  Future<void> removeAllProfiles(std::shared_ptr<Settings> settings,
                                 std::shared_ptr<Settings> fresh);
  // Moves every connected profile to the new environment; fails with the first profile's failure.
  Future<void> changeEnvironment(AppMode mode, std::shared_ptr<Settings> settings);

  Future<void> changePassword(std::shared_ptr<User> profile, std::string oldPassword,
                              std::string newPassword);
  Future<bool> sendPasswordForgottenMail(std::string customerNumber, Tenant tenant,
                                         std::string languageCode);
  Future<bool> sendCustomerNumberForgottenMail(std::string email, Tenant tenant,
                                               std::string languageCode);
  Future<void> setOrderConfirmationMailSettings(bool cancellations, bool changes, bool orders);
  Future<void> changeClientGroup(std::shared_ptr<User> profile, bool cancelContract,
                                 std::optional<std::string> targetClientGroupId,
                                 std::optional<std::string> hint);
  // Never fails: any failure answers a status with success false and nothing else.
  Future<CheckVersionStatus> checkVersion(Tenant tenant);
  Future<bool> checkBiometrics(std::shared_ptr<Settings> settings);

  // The stored-key form of a password: Base64 of PBKDF2-HMAC-SHA256 with the salt's characters
  // as bytes (low eight bits of each), 1000 iterations, 32 bytes.
  static std::string storedKey(const std::string& password, const std::string& salt);
  // Whether an error ends a connection for good.
  static bool isAuthenticationFailure(const std::exception_ptr& error);
  // The user has a session and it is connected (screens ask without the protocol's types).
  static bool hasConnectedSession(const User& user);
  // The profile a sign-in of `user` goes on with: the stored profile of the same customer number
  // when the record holds one, else `user` itself. Its statuses tell how the sign-in ends.
  static std::shared_ptr<User> signInProfile(const std::shared_ptr<Settings>& settings,
                                             const std::shared_ptr<User>& user);
  // A failure to open the connection or the loss of an established one.
  static bool isTransient(const std::exception_ptr& error);

  // Where connection environments come from; tests replace it.
  std::function<Environment(Tenant, AppMode)> environmentLookup;
  // Calls a public procedure (name without the tenant's prefix) over the public data bridge of
  // an environment and answers the bridge's result map; tests replace it.
  std::function<Future<Json>(const Environment&, const std::string&, const Json&)> publicCall;

 private:
  // One connect attempt; only the active one may change the profile or the service.
  struct Attempt {
    std::int64_t number = 0;
    std::shared_ptr<User> user;
    bool silent = false;
    bool completed = false;
    // Its failure has been shown; later reports of the same connection are ignored.
    bool ended = false;
    // The session has arrived and its bootstrap runs: a loss now ends the bootstrap, which
    // reports it, instead of being repaired behind its back.
    bool bootstrapping = false;
    bool lostDuringBootstrap = false;
    std::exception_ptr loss = nullptr;
  };
  // Which profile the challenges of one client update.
  struct CraBinding {
    std::weak_ptr<User> user;
  };
  struct AuthenticationBinding {
    std::weak_ptr<wamp::WampCraAuthentication> authentication;
    std::shared_ptr<CraBinding> binding;
  };

  Environment environmentFor(Tenant tenant) const;
  void setStatus(User& user, const Attempt* attempt, AuthenticationStatus status);
  bool isActive(const Attempt& attempt) const;
  bool holdsAuthenticatedKey(const User& user) const;
  void applyLastUserRule(const User& user);
  Future<void> reuseConnection(std::shared_ptr<User> user);
  Future<void> connect(std::shared_ptr<User> user, bool requireBiometrics, bool silent);
  Future<void> bootstrap(std::shared_ptr<Attempt> attempt, std::shared_ptr<wamp::Session> session);
  Future<void> closeQuietly(std::shared_ptr<wamp::Session> session, std::optional<int> timeoutMs);
  void onAttemptError(const std::shared_ptr<Attempt>& attempt, std::exception_ptr error);
  void onAttemptEnd(const std::shared_ptr<Attempt>& attempt);
  void handleLoss(const std::shared_ptr<Attempt>& attempt, std::exception_ptr error);
  void scheduleReconnect(std::shared_ptr<User> user);
  Future<void> reconnect(std::shared_ptr<User> user);
  void beginTearDown();
  // Closes the profile's session and client, each within 1 s, without touching the attempt that
  // watches the current profile's connection; never fails.
  Future<void> closeConnection(std::shared_ptr<User> user);
  // Sets the profile loggingOut, closes its connection and sets it loggedOut.
  Future<void> signOutProfile(std::shared_ptr<User> user);
  // Saves the record when there is one; a sign-in may run without a record.
  Future<void> save(const std::shared_ptr<Settings>& settings);
  Future<bool> callPublicForSuccess(Tenant tenant, std::string procedure, Json kwargs);
  Future<void> signInAgain(std::shared_ptr<User> user, std::shared_ptr<Settings> settings);

  SettingsService& settingsService_;
  Broadcast<std::shared_ptr<User>> onChange_;
  Broadcast<std::shared_ptr<User>> onAuthenticatedUser_;
  Broadcast<AppMode> onModeChange_;
  AppMode mode_ = AppMode::production;
  Tenant tenant_ = Tenant::orv;
  // The authentication of each profile's current client, to tell whether the profile still
  // holds the key its session was opened with.
  std::map<const User*, AuthenticationBinding> authentications_;
  // Lets callbacks that outlive a test's instance notice it is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Completes when the future does or after ms, whichever comes first; never fails.
Future<void> waitAtMost(Future<void> future, std::int64_t ms);

}  // namespace mensalo
