/*
 * Runs the authentication service against an in-process router on a virtual clock, so a test
 * decides when time passes. The constructor registers the customers and the bootstrap procedures,
 * and points the service's environment lookup at that router or at an unreachable transport,
 * depending on `down`. A test usually signs a profile in with signedInCustomer, which records its
 * status texts under its username. It then triggers an operation and compares statuses, calls,
 * lookup counts and the saved settings text. Posted work needs a drain or an advance of the clock,
 * so results are read after one of these.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/wamp/errors.h"
#include "mensalo/wamp/in_process_transport.h"
#include "mensalo/wamp/local_router.h"
#include "mensalo/wamp/session.h"
#include "mensalo/wamp/wampcra.h"
#include "src/services/authentication_service.h"
#include "src/services/settings_service.h"
#include "tests/services/settings/fake_secure_storage.h"

namespace mensalo::testing {

// A transport to a server that cannot be reached: every opening fails from the loop.
class UnreachableTransport final : public wamp::Transport {
 public:
  UnreachableTransport() : wamp::Transport(nullptr) {}
  void open(wamp::TransportEvents events, int) override {
    // The failure is posted, so open has returned before onOpenFailed arrives. The lambda copies
    // events because the parameter no longer exists by then.
    Scheduler::current().post([events]() { events.onOpenFailed("Connection refused"); });
  }
  void send(const Json&) override {}
  void close(int, const std::string&) override {}
  void refuse(const std::string&) override {}
  bool isOpen() const override { return false; }
};

// What a status stream showed, as short text: "progress 0.4", "loggedIn", "loggedOut: <error>".
inline std::string describe(const AuthenticationStatus& s) {
  switch (s.loginState) {
    case LoginState::progress: {
      std::ostringstream out;
      // Default stream formatting drops trailing zeros: 0.0 gives "progress 0" and 0.4 gives
      // "progress 0.4". Tests compare these exact texts.
      out << "progress " << s.progress;
      return out.str();
    }
    case LoginState::loggedIn:
      return "loggedIn";
    case LoginState::loggingOut:
      return "loggingOut";
    case LoginState::loggedOut:
      // The error text is added only when an error is set, so tests can tell a failed sign-in from
      // a plain sign-out.
      return s.error ? "loggedOut: " + errorText(s.error) : "loggedOut";
  }
  return "?";
}

// The authentication service against an in-process router on the virtual clock, in the
// production environment (so keys are derived as in the program), with customers that sign in
// with their stored keys as the backend keeps them.
class AuthFixture : public ::testing::Test {
 protected:
  static constexpr const char* kCustomer = "4711";
  static constexpr const char* kCustomerPassword = "Lunch-Box-7";
  static constexpr const char* kCustomerSalt = "salt-4711";
  static constexpr const char* kSecond = "4712";
  static constexpr const char* kThird = "4713";
  static constexpr const char* kAdmin = "9000";

  AuthFixture() {
    router = std::make_shared<wamp::LocalRouter>("mensalo");
    addCustomer(kCustomer, kCustomerPassword, kCustomerSalt);
    addCustomer(kSecond, "Second-Pass-2", "salt-4712");
    addCustomer(kThird, "Third-Pass-3", "salt-4713");
    // This role reaches the router with its blanks and capital letter as written, while the other
    // customers get the default "user".
    addCustomer(kAdmin, "Admin-Pass-9", "salt-9000", " Admin ");
    // The id is built from the caller, so 4711 receives "client/4711". Tests register this name
    // again to hold the reply back.
    answer("get.caller.client", [](const Ctx& c, Reply r) {
      r->result(Json::array({{{"id", "client/" + c.authid}, {"costCenterId", "12/34"}}}));
    });
    answer("get.caller.company.data", [](const Ctx&, Reply r) {
      r->result(Json::array({{{"id", "company/1"}}}));
    });
    // The positional list is empty here and the fields travel in the second argument, unlike the
    // answers around it.
    answer("get.caller.change.contract", [](const Ctx&, Reply r) {
      r->result(Json::array(), {{"changed", false},
                                {"denied", false},
                                {"showChangeDialogInOrderSystem", true},
                                {"changeDialogContentApp", "<p>Neu</p>"}});
    });
    answer("get.caller.upgrade.client.groups", [](const Ctx&, Reply r) {
      r->result(Json::array({{{"id", "group/7"}, {"name", "7a"}}}));
    });
    // The count goes up before the transport is chosen, so attempts that cannot connect count too.
    // `down` is read at each lookup: changing it affects the next attempt and leaves an open
    // connection alone.
    service.environmentLookup = [this](Tenant, AppMode mode) {
      ++environmentLookups;
      modesLookedUp.push_back(mode);
      Environment e;
      e.realm = "mensalo";
      e.clientId = "app-mensalo";
      if (down) {
        e.transport = std::make_shared<UnreachableTransport>();
      } else {
        e.transport = std::make_shared<wamp::InProcessTransport>(router);
      }
      return e;
    };
    settings = std::make_shared<Settings>(std::string("install-1"));
  }

  using Ctx = wamp::LocalRouter::CallContext;
  using Reply = std::shared_ptr<wamp::LocalRouter::Reply>;

  void addCustomer(const std::string& id, const std::string& password, const std::string& salt,
                   const std::string& role = "user") {
    // The router receives the key derived from password and salt, not the password. Calling this
    // again for a known id is how a test changes a password on the server side.
    router->addPrincipal(
        {id, AuthenticationService::storedKey(password, salt), role, salt, 1000, 32});
  }

  // Registers a procedure (name without the tenant's prefix) and counts its calls per authid.
  void answer(const std::string& name, std::function<void(const Ctx&, Reply)> handler) {
    router->registerProcedure("mensalo." + name, [this, name, handler](const Ctx& c, Reply r) {
      // The call is recorded before the handler runs, so a call whose reply is held back still
      // counts. lastKwargs keeps just the latest arguments per name, whoever called.
      calls.push_back(name + " " + c.authid);
      lastKwargs[name] = c.kwargs;
      handler(c, r);
    });
  }

  std::size_t callCount(const std::string& name) const {
    std::size_t n = 0;
    // The blank belongs to the prefix, so the whole name must match: "get.caller.client" counts
    // "get.caller.client 4711" but would not count "get.caller.client.x 4711".
    for (const auto& c : calls)
      n += c.rfind(name + " ", 0) == 0;
    return n;
  }

  std::shared_ptr<User> profile(const std::string& id, std::optional<std::string> password,
                                std::optional<std::string> salt = std::nullopt) {
    return std::make_shared<User>(
        UserArgs{.username = id, .password = password, .salt = salt, .rememberMe = true});
  }

  // Follows a profile's statuses from now on.
  void follow(const std::shared_ptr<User>& user) {
    // The username must be set, since it is dereferenced here. The listener keeps its own copy, so
    // later changes to the profile do not move its statuses to another key.
    std::string key = *user->username;
    subscriptions.push_back(user->onAuthenticationStatusChange().listen(
        [this, key](const AuthenticationStatus& s) { statuses[key].push_back(describe(s)); }));
  }

  // Sets the profile up and signs it in with the given options, then lets everything run.
  void signIn(const std::shared_ptr<User>& user, bool silent = false) {
    service.setupClientConnection(user, Tenant::orv, settings);
    auto started = service.authenticate(user, settings, true, silent);
    clock.drain();
    ASSERT_TRUE(started.isReady());
    // value() throws if the future failed. A connection that cannot be opened does not end here:
    // it shows in the statuses while this future succeeds.
    started.value();
  }

  // A signed-in customer with its stored key in place.
  std::shared_ptr<User> signedInCustomer(const std::string& id = kCustomer,
                                         const std::string& password = kCustomerPassword) {
    auto user = profile(id, password);
    // Following starts before the sign-in, otherwise the progress texts would be missed.
    follow(user);
    signIn(user);
    EXPECT_EQ(statuses[id].back(), "loggedIn");
    return user;
  }

  template <typename T>
  T await(const Future<T>& future, std::int64_t advanceMs = 0) {
    // Draining first lets posted work run and set its timers, so that the advance can reach them.
    // A future still pending afterwards is reported as a failed expectation.
    clock.drain();
    if (advanceMs > 0) clock.advance(advanceMs);
    EXPECT_TRUE(future.isReady());
    return future.value();
  }

  std::string savedText() { return storage.values["settings"]; }

  // Declared first, so the clock exists before the services are built and is destroyed after them.
  VirtualClock clock;
  FakeSecureStorage storage;
  SettingsService settingsService;
  std::shared_ptr<wamp::LocalRouter> router;
  AuthenticationService service{settingsService};
  std::shared_ptr<Settings> settings;
  bool down = false;
  int environmentLookups = 0;
  std::vector<AppMode> modesLookedUp;
  std::vector<std::string> calls;
  std::map<std::string, Json> lastKwargs;
  std::map<std::string, std::vector<std::string>> statuses;
  // Declared last and so destroyed first: the listeners write into statuses, which must still
  // exist while they are held.
  std::vector<Subscription> subscriptions;
};

}  // namespace mensalo::testing
