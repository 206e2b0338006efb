/*
 * Signs profiles in over real local connections to the service simulator, once as a separate
 * process that is killed and restarted and once inside the test. Network traffic takes real time
 * while the service's timers follow the virtual clock. Each wait therefore pumps until a condition
 * holds, and retry delays are skipped by advancing the clock. The fixture points the local
 * environment at the simulator's port, which must happen before the first sign-in.
 */
#include <gtest/gtest.h>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/wamp/session.h"
#include "simulator.h"
#include "src/config/environment.h"
#include "src/services/authentication_service.h"
#include "src/services/settings_service.h"
#include "tests/platform/wamp/pump_until.h"
#include "tests/services/auth/auth_fixture.h"
#include "tests/services/settings/fake_secure_storage.h"
#include "tests/simulator/simulator_process.h"

namespace mensalo {
namespace {

using test::SimulatorProcess;

class SimulatorSignInTest : public ::testing::Test {
 protected:
  // Runs after the locals of the test body are gone, the simulator among them, so closing has to
  // finish even without a server at the other end.
  void TearDown() override {
    // Connections are closed while the clock that their timers use still exists.
    for (const auto& user : settings->users) {
      auto closed = service.disconnectClient(user);
      EXPECT_TRUE(pumpUntil(clock, [&] { return closed.isReady(); }));
    }
    // The port is not part of the fixture and would carry over into the next test.
    EnvironmentTenant::setLocalPort(0);
  }

  void useLocal(int port) {
    EnvironmentTenant::setLocalPort(port);
    service.setMode(AppMode::local);
  }

  // Returns as soon as the status is no longer progress, which includes a failed sign-in, so
  // callers check `statuses` themselves. The listener is added first so that "progress 0" is not
  // missed.
  std::shared_ptr<User> signIn(const std::string& number, const std::string& password) {
    auto user = std::make_shared<User>(
        UserArgs{.username = number, .password = password, .rememberMe = true});
    subscriptions.push_back(
        user->onAuthenticationStatusChange().listen([this, number](const AuthenticationStatus& s) {
          statuses[number].push_back(testing::describe(s));
        }));
    service.setupClientConnection(user, Tenant::orv, settings);
    service.authenticate(user, settings);
    EXPECT_TRUE(pumpUntil(clock, [&] {
      return user->authenticationStatus &&
             user->authenticationStatus->loginState != LoginState::progress;
    }));
    return user;
  }

  // Declared first because members are destroyed in reverse order: the clock must outlive the
  // service and its timers.
  VirtualClock clock;
  testing::FakeSecureStorage storage;
  SettingsService settingsService;
  AuthenticationService service{settingsService};
  std::shared_ptr<Settings> settings = std::make_shared<Settings>(std::string("install-1"));
  std::map<std::string, std::vector<std::string>> statuses;
  // Declared after `statuses`, and so destroyed before it, because the listeners write into that
  // map.
  std::vector<Subscription> subscriptions;
};

TEST_F(SimulatorSignInTest, CustomerSurvivesAKilledAndRestartedServiceSilently) {
  // Port 0 lets the system choose a free port. The number is kept because the restarted service
  // has to listen where the client will look for it.
  auto first = std::make_unique<SimulatorProcess>(0);
  int port = first->port();
  ASSERT_GT(port, 0);
  useLocal(port);
  auto user = signIn("10001", "Mensa-Demo-1");
  ASSERT_EQ(statuses["10001"].back(), "loggedIn");
  // A copy taken before the outage; comparing it at the end shows that neither the loss nor the
  // repair reported a status.
  auto signedIn = statuses["10001"];
  std::string key = *user->password;
  ASSERT_TRUE(user->client && user->client->costCenterName);

  first->kill();
  ASSERT_TRUE(pumpUntil(clock, [&] { return !user->session; }));
  EXPECT_TRUE(service.isReconnectScheduled);
  // One repair while the service is down fails and is scheduled again.
  clock.advance(2000);
  ASSERT_TRUE(pumpUntil(clock, [&] { return service.isReconnectScheduled; }));
  // The session is still missing, so the schedule seen above belongs to a repair that failed.
  EXPECT_FALSE(user->session);

  SimulatorProcess second(port);
  ASSERT_EQ(second.port(), port);
  clock.advance(2000);
  ASSERT_TRUE(pumpUntil(clock, [&] { return user->session && user->session->isConnected(); }));
  EXPECT_EQ(statuses["10001"], signedIn);
  // The repair signs in with the stored key and must not derive a new one from it.
  EXPECT_EQ(user->password, key);
  EXPECT_EQ(user->salt, "demo-salt-10001");
  EXPECT_EQ(user->client->costCenterName, "Grundschule am Park");
  EXPECT_TRUE(service.changeContract);
  EXPECT_EQ(settings->users.size(), 1u);
  EXPECT_EQ(service.currentUser, user);
}

TEST_F(SimulatorSignInTest, CustomerAndAdministratorSignInUseTheAccountAndSignOut) {
  simulator::ServiceSimulator simulator(simulator::loadSimulatorData(SERVICE_SIMULATOR_DATA_DIR));
  std::string error;
  ASSERT_TRUE(simulator.listen(0, &error)) << error;
  useLocal(simulator.port());

  // The administrator stays connected while the customer signs in, so the rest of the test runs
  // with two open sessions.
  auto admin = signIn("90001", "Admin-Demo-1");
  EXPECT_EQ(statuses["90001"],
            (std::vector<std::string>{"progress 0", "progress 0.2", "loggedIn"}));
  EXPECT_FALSE(service.changeContract);

  auto customer = signIn("10002", "Mensa-Demo-2");
  EXPECT_EQ(statuses["10002"].back(), "loggedIn");
  EXPECT_EQ(customer->client->costCenterName, "Gymnasium Nord");
  EXPECT_EQ(service.upgradeClientGroups.size(), 1u);

  auto mails = service.setOrderConfirmationMailSettings(true, false, true);
  ASSERT_TRUE(pumpUntil(clock, [&] { return mails.isReady(); }));
  // A failed call is ready too, as the refused password change below shows, so waiting alone does
  // not prove success.
  mails.value();
  EXPECT_EQ(customer->client->enableOrderConfirmationMailForOrders, true);

  auto wrong = service.changePassword(customer, "not-it", "Mensa-Demo-22");
  ASSERT_TRUE(pumpUntil(clock, [&] { return wrong.isReady(); }));
  EXPECT_TRUE(wrong.hasError());
  // The old password still works here, which shows that the refused attempt changed nothing.
  auto changed = service.changePassword(customer, "Mensa-Demo-2", "Mensa-Demo-22");
  ASSERT_TRUE(pumpUntil(clock, [&] { return changed.isReady(); }));
  changed.value();
  // The salt stays the same; only the key is derived anew from the new password.
  EXPECT_EQ(customer->password,
            AuthenticationService::storedKey("Mensa-Demo-22", "demo-salt-10002"));

  auto group = service.changeClientGroup(customer, false, std::string("group-4b"), std::nullopt);
  ASSERT_TRUE(pumpUntil(clock, [&] { return group.isReady(); }));
  group.value();

  auto out = service.logout(settings);
  ASSERT_TRUE(pumpUntil(clock, [&] { return out.isReady(); }));
  out.value();
  EXPECT_EQ(statuses["10002"].back(), "loggedOut");
  EXPECT_FALSE(service.currentUser);
  // The administrator's connection stays, but no key is kept.
  EXPECT_TRUE(admin->session && admin->session->isConnected());
  // Signing out clears the key of every stored profile, not just that of the current user.
  EXPECT_FALSE(admin->password);
  EXPECT_EQ(storage.values["settings"].find("password"), std::string::npos);
}

}  // namespace
}  // namespace mensalo
