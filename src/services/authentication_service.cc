/*
 * Signs customer profiles in over WAMP and keeps the state of the current one. A profile needs a
 * client from setupClientConnection first; authenticate then either reuses a connected session or
 * opens one, and the bootstrap of that session loads the records its role calls for before the
 * profile counts as logged in. Connect attempts are numbered, and the bootstrap compares its
 * number with the active one after each reply, so a superseded attempt stops changing shared
 * state. The outcome of a connect reaches callers as statuses on the user and through broadcasts,
 * not through the returned future. Procedure names follow the tenant last set in the process, so
 * the tenant has to be set before a call.
 */
#include "src/services/authentication_service.h"

#include <algorithm>

#include "mensalo/wamp/client.h"
#include "mensalo/wamp/errors.h"
#include "mensalo/wamp/session.h"
#include "mensalo/wamp/wampcra.h"
#include "src/config/tenant_config.h"
#include "src/enums/dashboard_entry_point.h"
#include "src/extensions/text.h"
#include "src/models/format_exception.h"
#include "src/provider/service_provider.h"
#include "src/services/public_data_service.h"
#include "src/services/settings_service.h"

namespace mensalo {

namespace {

// Returned by reference because setTenant writes through it. The value is shared by all instances
// and stays Tenant::orv until one of them sets another.
Tenant& processTenant() {
  static Tenant tenant = Tenant::orv;
  return tenant;
}

// The salt's characters, each reduced to its low eight bits; text that is no valid UTF-8 is
// taken byte by byte.
std::string saltBytes(const std::string& salt) {
  // "é" arrives as C3 A9: the lead gives length 2 and the bits 03, the second byte adds 29, and
  // (03 << 6) | 29 is E9, so one byte E9 is written. "€" is U+20AC and keeps only AC.
  std::string out;
  for (std::size_t i = 0; i < salt.size();) {
    auto lead = static_cast<unsigned char>(salt[i]);
    // The high bits of the lead byte tell the sequence length. Zero marks a byte that cannot start
    // a sequence, such as a stray continuation byte.
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    // The length is checked against the end of the text first, so the loop below never reads past
    // it.
    bool valid = length > 0 && i + length <= salt.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<unsigned char>(salt[i + k]) & 0xC0) == 0x80;
    }
    if (!valid) {
      // One byte is consumed, not the presumed length, so that decoding can resume at a valid
      // character right behind the bad byte.
      out += salt[i];
      ++i;
      continue;
    }
    // The shift leaves just the payload bits of the lead: 1F for length 2, 0F for 3 and 07 for 4.
    // A single byte is taken whole, since the mask would cut off its bit 0x40.
    std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      code = (code << 6) | (static_cast<unsigned char>(salt[i + k]) & 0x3F);
    }
    out += static_cast<char>(code & 0xFF);
    i += length;
  }
  return out;
}

// The one record map that a bootstrap reply must carry as its first positional argument.
const Json& firstRecord(const wamp::CallResult& result, const std::string& procedure) {
  // The returned reference points into `result`, so the caller must keep the reply in a variable
  // while it reads the record. The exception ends a bootstrap as a failed sign-in.
  if (result.args.empty() || !result.args[0].is_object()) {
    throw FormatException("The reply of " + procedure + " holds no record");
  }
  return result.args[0];
}

// The mode of the provider's authentication service, else of the process-wide one.
AppMode providerMode(const ServiceProvider& provider) {
  return provider.authenticationService ? provider.authenticationService->mode()
                                        : AuthenticationService::instance().mode();
}

}  // namespace

bool AuthenticationService::hasConnectedSession(const User& user) {
  return user.session && user.session->isConnected();
}

// Usernames are compared as optionals, so two profiles without one count as the same. Null entries
// in the record are skipped.
std::shared_ptr<User> AuthenticationService::signInProfile(
    const std::shared_ptr<Settings>& settings, const std::shared_ptr<User>& user) {
  if (!settings || !user) return user;
  auto it = std::find_if(settings->users.begin(), settings->users.end(),
                         [&](const auto& u) { return u && u->username == user->username; });
  return it != settings->users.end() ? *it : user;
}

// Created on first use and never deleted, so callbacks that run late during program exit still
// find the instance.
AuthenticationService& AuthenticationService::instance() {
  static auto* service = new AuthenticationService(SettingsService::instance());
  return *service;
}

// The mode lookup it registers is process-wide and holds no instance, so it stays valid after a
// test's own service is destroyed. The default publicCall captures this object and must not
// outlive it.
AuthenticationService::AuthenticationService(SettingsService& settingsService)
    : environmentLookup(&EnvironmentTenant::getEnvironment),
      publicCall(
          [this](const Environment& environment, const std::string& procedure, const Json& kwargs) {
            return PublicDataService::getInstance(environment, currentTenantConfig().technical)
                ->get(procedure, kwargs);
          }),
      settingsService_(settingsService) {
  ServiceProvider::setModeLookup(&providerMode);
}

// The callbacks below hold weak pointers to alive_ and test whether they have expired. That
// happens when the member itself is released, right after this body.
AuthenticationService::~AuthenticationService() {
  *alive_ = false;
}

// The mode is stored before it is broadcast, so a listener that reads mode() gets the new one.
// Clients built earlier keep the realm and transport they were given.
void AuthenticationService::setMode(AppMode mode) {
  mode_ = mode;
  onModeChange_.add(mode);
}

// Both copies are needed: the configuration of this instance reads tenant_, while the procedure
// names read the process-wide value. With several instances the last call decides the names for
// all of them.
void AuthenticationService::setTenant(Tenant tenant) {
  tenant_ = tenant;
  processTenant() = tenant;
}

Tenant AuthenticationService::currentTenant() {
  return processTenant();
}

const TenantConfig& AuthenticationService::currentTenantConfig() const {
  return TenantConfig::of(tenant_);
}

// The name is built anew on each call, so a tenant change takes effect with the next procedure
// call.
#define MENSALO_PROCEDURE(getter, name)                             \
  std::string AuthenticationService::getter() const {               \
    return TenantConfig::of(currentTenant()).technical.topic(name); \
  }
MENSALO_PROCEDURE(procedureGetCurrentClient, "get.caller.client")
MENSALO_PROCEDURE(procedureGetCurrentCompanyData, "get.caller.company.data")
MENSALO_PROCEDURE(procedureGetCurrentChangeContract, "get.caller.change.contract")
MENSALO_PROCEDURE(procedureGetUpgradeClientGroups, "get.caller.upgrade.client.groups")
MENSALO_PROCEDURE(procedureChangeUserPassword, "update.caller.password")
MENSALO_PROCEDURE(procedureSetOrderConfirmationMailSettings,
                  "set.caller.order.confirmation.mail.settings")
MENSALO_PROCEDURE(procedureSetUpgradeClientGroup, "set.caller.upgrade.client.group")
MENSALO_PROCEDURE(procedureCheckEndpoint, "public.check.endpoint")
MENSALO_PROCEDURE(procedureSendUserForgottenPasswordMail, "public.send.password.forgotten")
MENSALO_PROCEDURE(procedureSendUserForgottenCustomerNumberMail,
                  "public.send.customer.number.forgotten")
#undef MENSALO_PROCEDURE

Environment AuthenticationService::environmentFor(Tenant tenant) const {
  return environmentLookup ? environmentLookup(tenant, mode_)
                           : EnvironmentTenant::getEnvironment(tenant, mode_);
}

// The same password and salt give the same key, which lets the challenge handler keep the key in
// place of the password. Other values for 1000 or 32 would no longer match the keys already stored
// in profiles.
std::string AuthenticationService::storedKey(const std::string& password, const std::string& salt) {
  return wamp::deriveKey(password, saltBytes(salt), 1000, 32);
}

// A role that leads to the management entry point has no client, company, contract or group
// records loaded.
bool AuthenticationService::requiresClientBootstrap(const std::optional<std::string>& role) {
  return DashboardEntryPoint::fromRole(role) != DashboardEntryPoint::management;
}

// The role from the session's welcome wins over the stored one. A welcome role of blanks alone
// trims to empty, so the stored role stands, and that may be absent too.
std::optional<std::string> AuthenticationService::resolvedAuthenticatedRole(
    const std::string& welcomeRole, const std::optional<std::string>& storedRole) {
  std::string role = trimmed(welcomeRole);
  if (!role.empty()) return role;
  return storedRole;
}

void AuthenticationService::dispose() {
  changeContract.reset();
  upgradeClientGroups = {};
}

void AuthenticationService::setStatus(User& user, const Attempt* attempt,
                                      AuthenticationStatus status) {
  // A silent sign-in shows only its failure.
  bool silent = attempt != nullptr && attempt->silent;
  // Progress and loggedIn of a silent attempt are dropped here. A null attempt counts as visible.
  if (!silent || status.loginState == LoginState::loggedOut) {
    user.addAuthenticationStatus(std::move(status));
  }
}

// When attempt 3 starts while attempt 2 still waits for a reply, the active number is 3 and
// attempt 2 fails this test. The username is compared as well, because the current profile can
// change without a new attempt, as reuseConnection does.
bool AuthenticationService::isActive(const Attempt& attempt) const {
  return activeConnectAttempt == attempt.number && currentUser &&
         currentUser->username == attempt.user->username;
}

// The profile's password field holds the derived key after a challenge, so it equals the secret of
// its client as long as neither was changed. A cleared key or a client that no longer exists gives
// false, and authenticate then signs in afresh.
bool AuthenticationService::holdsAuthenticatedKey(const User& user) const {
  auto it = authentications_.find(&user);
  if (it == authentications_.end()) return false;
  auto authentication = it->second.authentication.lock();
  return authentication && isPresent(user.password) && *user.password == authentication->secret();
}

// An environment change keeps the remembered username, and a profile without a username does not
// overwrite it.
void AuthenticationService::applyLastUserRule(const User& user) {
  if (isChangingEnvironment || !settings) return;
  if (isPresent(user.username) && settings->lastLoggedInUsername != user.username) {
    settings->lastLoggedInUsername = user.username;
  }
}

Future<void> AuthenticationService::save(const std::shared_ptr<Settings>& record) {
  if (!record) return Future<void>::ready();
  return settingsService_.saveSettings(record);
}

// Nothing connects here, and the returned future is already complete. The challenge handler runs
// later, when the backend asks for a signature.
Future<void> AuthenticationService::setupClientConnection(std::shared_ptr<User> user, Tenant tenant,
                                                          std::shared_ptr<Settings>) {
  setTenant(tenant);
  Environment environment = environmentFor(tenant);
  auto authentication = std::make_shared<wamp::WampCraAuthentication>(user->password.value_or(""));
  // The handler reaches the profile through this shared binding, so that connect can point it to
  // the stored profile after the client was built.
  auto binding = std::make_shared<CraBinding>();
  binding->user = user;
  // The authentication object owns its handler, so a strong pointer to it in the capture would
  // keep both alive forever. The weak pointers also let a late challenge find the service or the
  // profile gone and do nothing.
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<wamp::WampCraAuthentication> weakAuthentication = authentication;
  authentication->setChallengeHandler(
      [this, alive, binding, weakAuthentication](const Json& extra) {
        auto authentication = weakAuthentication.lock();
        auto profile = binding->user.lock();
        if (alive.expired() || !authentication || !profile) return;
        if (mode_ == AppMode::unitTest) {
          authentication->setSecret(profile->password.value_or(""));
          return;
        }
        auto salt = extra.find("salt");
        if (salt == extra.end() || !salt->is_string() || salt->get<std::string>().empty()) {
          // Signing without a salt would send a key derived from nothing the backend knows.
          throw std::runtime_error("The challenge carried no salt");
        }
        // Without a salt the password field still holds the typed password, and the key is derived
        // from it. With a salt it already holds the key, and deriving again would give a wrong
        // secret. Salt and key therefore have to change together.
        if (!isPresent(profile->salt)) {
          std::string key = storedKey(profile->password.value_or(""), salt->get<std::string>());
          authentication->setSecret(key);
          // Stored only once the sign-in has succeeded: a refused password leaves no key behind.
          profile->salt = salt->get<std::string>();
          profile->password = key;
        } else {
          authentication->setSecret(profile->password.value_or(""));
        }
      });
  wamp::ClientConfig config;
  config.authId = user->username.value_or("");
  config.realm = environment.realm;
  config.authentication = authentication;
  config.transport = environment.transport;
  user->wampClient = std::make_shared<wamp::Client>(std::move(config));
  // The map is keyed by plain addresses and does not keep profiles alive, so entries whose
  // authentication is gone are dropped. This runs after wampClient was replaced, which may have
  // released the former client.
  std::erase_if(authentications_,
                [](const auto& entry) { return entry.second.authentication.expired(); });
  authentications_[user.get()] = AuthenticationBinding{authentication, binding};
  return Future<void>::ready();
}

// The record is adopted first because connect, the last-user rule and the bootstrap read it from
// the member. The profile's client must have been set up before.
Future<void> AuthenticationService::authenticate(std::shared_ptr<User> user,
                                                 std::shared_ptr<Settings> settings,
                                                 bool requireBiometrics, bool silent) {
  this->settings = settings;
  shouldStayConnected = true;
  bool connected = user->authenticationStatus &&
                   user->authenticationStatus->loginState == LoginState::loggedIn &&
                   user->session && user->session->isConnected();
  // An open session alone is not enough for reuse: the profile must also still hold the key that
  // belongs to its client.
  if (connected && holdsAuthenticatedKey(*user)) {
    co_await reuseConnection(user);
    co_return;
  }
  if (connected) {
    // The key this session was opened with is gone (signed out): prove the password anew.
    co_await disconnectClient(user);
    co_await setupClientConnection(user, tenant_, settings);
  }
  // Without a client there is nothing to connect, and the caller learns it from the status, not
  // from an exception.
  if (!user->wampClient) {
    user->addAuthenticationStatus(AuthenticationStatus(LoginState::loggedOut));
    co_return;
  }
  co_await connect(user, requireBiometrics, silent);
}

// Makes an already connected profile the current one without a new handshake: load, switch, save,
// then publish. Unlike a bootstrap it passes load and save errors to the caller.
Future<void> AuthenticationService::reuseConnection(std::shared_ptr<User> user) {
  auto session = user->session;
  auto role = resolvedAuthenticatedRole(session->authRole(), user->role);
  // Loaded before anything changes, so that a failure leaves the former current profile as it was.
  std::optional<ChangeContract> contract;
  std::vector<ClientGroup> groups;
  if (requiresClientBootstrap(role)) {
    auto contractReply = co_await session->call(procedureGetCurrentChangeContract());
    contract.emplace(TenantConfig::changeContractLink());
    contract->updateFromMap(contractReply.kwargs);
    auto groupsReply = co_await session->call(procedureGetUpgradeClientGroups());
    for (const auto& group : groupsReply.args) {
      if (!group.is_object()) throw FormatException("A client group is no record");
      groups.push_back(ClientGroup::fromMap(group));
    }
  }
  auto previousUser = currentUser;
  auto previousLastUser = settings ? settings->lastLoggedInUsername : std::nullopt;
  currentUser = user;
  user->role = role;
  applyLastUserRule(*user);
  std::exception_ptr failure;
  try {
    co_await save(settings);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Without this step, a profile whose switch could not be saved would stay current in memory.
    currentUser = previousUser;
    if (settings) settings->lastLoggedInUsername = previousLastUser;
    std::rethrow_exception(failure);
  }
  // For a management role both are still empty, so the data of the former profile are cleared.
  // They are set before the broadcasts, so listeners find the data of the new profile.
  changeContract = std::move(contract);
  upgradeClientGroups = std::move(groups);
  onChange_.add(user);
  onAuthenticatedUser_.add(user);
  user->addAuthenticationStatus(AuthenticationStatus(LoginState::loggedIn));
}

// Completes once the listeners are attached, long before the outcome is known. From here on the
// work is done on the stored profile when the record has one, which may be another object than the
// one passed in.
Future<void> AuthenticationService::connect(std::shared_ptr<User> given, bool requireBiometrics,
                                            bool silent) {
  // A new profile joins the record only when its sign-in has succeeded (see bootstrap).
  std::shared_ptr<User> user = signInProfile(settings, given);
  if (settings) {
    if (user != given) {
      user->updateFromUser(*given);
      // The challenge of the given profile's client now updates the stored profile.
      auto binding = authentications_.find(given.get());
      if (binding != authentications_.end()) {
        binding->second.binding->user = user;
        // Both map entries now share one binding, so holdsAuthenticatedKey also finds the client's
        // secret under the stored profile.
        authentications_[user.get()] = binding->second;
      }
    }
  }
  currentUser = user;
  if (!silent && !isChangingEnvironment) onChange_.add(user);
  // A stand-alone value that just carries the silent flag to setStatus. Real attempts are numbered
  // from 1, so 0 matches none of them.
  Attempt visibility{.number = 0, .user = user, .silent = silent};
  setStatus(*user, &visibility, AuthenticationStatus(LoginState::progress, nullptr, 0));
  // The check comes before an attempt number is taken and before the client connects, so a refusal
  // opens no connection.
  if (requireBiometrics) {
    bool recognised = co_await checkBiometrics(settings);
    if (!recognised) {
      user->addAuthenticationStatus(AuthenticationStatus(LoginState::loggedOut));
      co_return;
    }
  }
  // The listeners of the profile's former connection are detached before new ones take their
  // place.
  user->connectSubscription.cancel();
  auto attempt = std::make_shared<Attempt>(
      Attempt{.number = ++connectAttemptCounter, .user = user, .silent = silent});
  // From this line on, earlier attempts fail isActive and their pending bootstraps stop at their
  // next check.
  activeConnectAttempt = attempt->number;
  wamp::ConnectOptions options;
  if (mode_ != AppMode::unitTest) options.pingIntervalMs = 5000;
  std::weak_ptr<bool> alive = alive_;
  auto sessions = user->wampClient->connect(options);
  user->connectSubscription = sessions.listen(
      [this, alive, attempt](const std::shared_ptr<wamp::Session>& session) {
        // A listener cannot wait, so the bootstrap runs on its own and reports its result as a
        // status.
        if (!alive.expired()) unawaited(bootstrap(attempt, session));
      },
      [this, alive, attempt](std::exception_ptr error) {
        if (alive.expired()) return;
        try {
          onAttemptError(attempt, error);
        } catch (...) {
        }
      },
      [this, alive, attempt]() {
        if (alive.expired()) return;
        try {
          onAttemptEnd(attempt);
        } catch (...) {
        }
      });
}

// The session is taken by value so that it lives until the close has finished. Errors are
// swallowed because the result of the sign-in is already settled when this is called.
Future<void> AuthenticationService::closeQuietly(std::shared_ptr<wamp::Session> session,
                                                 std::optional<int> timeoutMs) {
  try {
    co_await session->close(timeoutMs);
  } catch (...) {
  }
}

// Ends in one of three ways: logged in; superseded, with the session closed and no final status;
// or failed, with the loaded contract and groups dropped and a loggedOut status that carries the
// error.
Future<void> AuthenticationService::bootstrap(std::shared_ptr<Attempt> attempt,
                                              std::shared_ptr<wamp::Session> session) {
  // A superseded attempt keeps no connection open.
  if (!isActive(*attempt)) {
    co_await closeQuietly(session, 1000);
    co_return;
  }
  lastErrorWasTransient = false;
  auto user = attempt->user;
  std::exception_ptr failure;
  bool superseded = false;
  // Set before the first wait, since a loss can be reported during any of the calls below.
  attempt->bootstrapping = true;
  try {
    user->role = resolvedAuthenticatedRole(session->authRole(), user->role);
    // The role comes first because it decides whether records are loaded. Progress runs from 0 in
    // connect to 0.2 for the role, 0.4 for the client, 0.6 for the company data and 0.8 for the
    // contract; the groups complete it.
    setStatus(*user, attempt.get(), AuthenticationStatus(LoginState::progress, nullptr, 0.2));
    if (!requiresClientBootstrap(user->role)) {
      dispose();
    } else {
      auto client = co_await session->call(procedureGetCurrentClient());
      // Another attempt may have started during the wait. The reply is then left unread, since it
      // could overwrite what the newer attempt has loaded.
      superseded = !isActive(*attempt);
      if (!superseded) {
        user->client = Client::fromMap(firstRecord(client, procedureGetCurrentClient()));
        setStatus(*user, attempt.get(), AuthenticationStatus(LoginState::progress, nullptr, 0.4));
        auto company = co_await session->call(procedureGetCurrentCompanyData());
        superseded = !isActive(*attempt);
        if (!superseded) {
          user->companyData =
              CompanyData::fromMap(firstRecord(company, procedureGetCurrentCompanyData()));
          setStatus(*user, attempt.get(), AuthenticationStatus(LoginState::progress, nullptr, 0.6));
          auto contractReply = co_await session->call(procedureGetCurrentChangeContract());
          superseded = !isActive(*attempt);
          if (!superseded) {
            ChangeContract contract(TenantConfig::changeContractLink());
            contract.updateFromMap(contractReply.kwargs);
            changeContract = contract;
            setStatus(*user, attempt.get(),
                      AuthenticationStatus(LoginState::progress, nullptr, 0.8));
            auto groupsReply = co_await session->call(procedureGetUpgradeClientGroups());
            superseded = !isActive(*attempt);
            if (!superseded) {
              // Collected in a local list first, so that a malformed entry throws before the
              // published list is touched.
              std::vector<ClientGroup> groups;
              for (const auto& group : groupsReply.args) {
                if (!group.is_object()) throw FormatException("A client group is no record");
                groups.push_back(ClientGroup::fromMap(group));
              }
              upgradeClientGroups = std::move(groups);
            }
          }
        }
      }
    }
  } catch (...) {
    // A coroutine cannot wait inside a handler, so the error is kept and the session is closed
    // further down.
    failure = std::current_exception();
  }
  if (!superseded && !failure) {
    // Matching by username keeps a profile from being listed twice. A sign-in without a record
    // skips this step, and save then does nothing.
    if (settings &&
        std::none_of(settings->users.begin(), settings->users.end(),
                     [&](const auto& u) { return u && u->username == user->username; })) {
      settings->users.push_back(user);
    }
    applyLastUserRule(*user);
    try {
      co_await save(settings);
    } catch (...) {
      // The record stays in memory and is written with the next save; the sign-in stands.
    }
    // The connection may have dropped during the calls or the save. Without this test the profile
    // would be shown as logged in on a dead session. A loss reported without an error is given a
    // ConnectionClosedError.
    if (attempt->lostDuringBootstrap) {
      failure =
          attempt->loss ? attempt->loss : std::make_exception_ptr(wamp::ConnectionClosedError());
    } else if (isActive(*attempt)) {
      // The flag is cleared and the session stored before the status goes out, so whoever reacts
      // to loggedIn finds a usable session and a later loss no longer counts as part of the
      // bootstrap.
      attempt->bootstrapping = false;
      user->session = session;
      attempt->completed = true;
      setStatus(*user, attempt.get(), AuthenticationStatus(LoginState::loggedIn));
      if (!isChangingEnvironment) onAuthenticatedUser_.add(user);
      co_return;
    } else {
      superseded = true;
    }
  }
  attempt->bootstrapping = false;
  // A call that throws skips the check behind it, so activity is tested again here. Otherwise the
  // error of an old attempt would sign out a profile that a newer one is signing in.
  if (superseded || !isActive(*attempt)) {
    co_await closeQuietly(session, 1000);
    co_return;
  }
  // Every failure of the bootstrap, a lost connection included, ends the sign-in with its error,
  // also for a silent one: a repair that signs in again would hide why the data are missing.
  attempt->ended = true;
  // A visible sign-in ends at its first failure, so that its dialog can show why.
  if (attempt->lostDuringBootstrap && !attempt->silent) shouldStayConnected = false;
  // The local pointer still holds the session after the profile lets go of it. The status is set
  // before the close, so the user does not wait for the network to see the failure.
  dispose();
  user->session.reset();
  user->addAuthenticationStatus(AuthenticationStatus(LoginState::loggedOut, failure));
  co_await closeQuietly(session, std::nullopt);
}

// True means that a sign-in was started, not that it succeeded; a refused biometric check also
// ends in true with a loggedOut status.
Future<bool> AuthenticationService::tryAutoLogin(std::shared_ptr<Settings> settings,
                                                 Tenant tenant) {
  auto inProgressOrIn = [](const User& u) {
    return u.authenticationStatus && (u.authenticationStatus->loginState == LoginState::progress ||
                                      u.authenticationStatus->loginState == LoginState::loggedIn);
  };
  if (!settings || !isPresent(settings->lastLoggedInUsername)) co_return false;
  if (currentUser && inProgressOrIn(*currentUser)) co_return false;
  auto it = std::find_if(settings->users.begin(), settings->users.end(), [&](const auto& u) {
    return u->username == settings->lastLoggedInUsername;
  });
  if (it == settings->users.end()) co_return false;
  auto user = *it;
  // An unset rememberMe counts as no. A profile whose key was forgotten is skipped, as there is
  // nothing to sign the challenge with.
  if (user->rememberMe != true || !isPresent(user->password) || inProgressOrIn(*user)) {
    co_return false;
  }
  co_await setupClientConnection(user, tenant, settings);
  co_await authenticate(user, settings);
  co_return true;
}

Future<bool> AuthenticationService::checkBiometrics(std::shared_ptr<Settings> settings) {
  // This desktop registers no biometric service, so an enabled check can never be passed.
  co_return !settings || !settings->enableBiometrics;
}

// With a limit of 1000, a future that ends after 300 ms completes the result then and cancels the
// timer. One that ends after 1500 ms is not stopped: the result completes at 1000, and the late
// callback finds it completed. An error in the future counts as an end and is not passed on.
Future<void> waitAtMost(Future<void> future, std::int64_t ms) {
  if (future.isReady()) return Future<void>::ready();
  Promise<void> promise;
  // The scheduler that issued the timer is remembered, so that the cancel goes to the same one
  // wherever the callback runs.
  Scheduler* scheduler = &Scheduler::current();
  auto timer = std::make_shared<TimerId>(0);
  *timer = scheduler->after(ms, [promise]() mutable {
    if (!promise.isCompleted()) promise.setValue();
  });
  future.then([promise, timer, scheduler](const Future<void>&) mutable {
    scheduler->cancel(*timer);
    if (!promise.isCompleted()) promise.setValue();
  });
  return promise.future();
}

}  // namespace mensalo
