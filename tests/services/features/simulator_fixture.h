#pragma once

#include <glib.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/wamp/session.h"
#include "simulator.h"
#include "src/config/environment.h"
#include "src/services/authentication_service.h"
#include "src/services/settings_service.h"
#include "tests/platform/wamp/pump_until.h"
#include "tests/services/settings/fake_secure_storage.h"

namespace mensalo::testing {

// The service simulator in this process on a free loopback port, with its switches on, and an
// authentication service of the test's own in the local environment, on the virtual clock. The
// simulator's timers run on the same clock, so a test moves both.
class SimulatorFixture : public ::testing::Test {
 protected:
  SimulatorFixture() {
    std::string error;
    listening = simulator.listen(0, &error);
    EXPECT_TRUE(listening) << error;
    simulator.enableControl(true);
    EnvironmentTenant::setLocalPort(simulator.port());
    service.setMode(AppMode::local);
  }

  ~SimulatorFixture() override {
    for (const auto& user : signedIn) {
      auto closed = service.disconnectClient(user);
      pumpUntil(clock, [&] { return closed.isReady(); });
    }
    service.reconnectTimer.cancel();
    EnvironmentTenant::setLocalPort(0);
  }

  // Signs the demo customer in as the program does and waits for the outcome.
  std::shared_ptr<User> signIn(const std::string& number, const std::string& password) {
    auto user = std::make_shared<User>(
        UserArgs{.username = number, .password = password, .rememberMe = true});
    service.setupClientConnection(user, Tenant::orv, settings);
    service.authenticate(user, settings);
    EXPECT_TRUE(pumpUntil(clock, [&] {
      return user->authenticationStatus &&
             user->authenticationStatus->loginState == LoginState::loggedIn;
    }));
    signedIn.push_back(user);
    settle();
    return user;
  }

  template <typename T>
  T await(const Future<T>& f) {
    EXPECT_TRUE(pumpUntil(clock, [&] { return f.isReady(); }));
    return f.value();
  }

  // Lets sockets and posted work run until nothing happens for a while.
  void settle(int rounds = 300) {
    for (int i = 0; i < rounds; ++i) {
      g_main_context_iteration(nullptr, FALSE);
      clock.drain();
    }
  }

  // Moves the virtual clock in steps, letting the sockets carry what each step sends.
  void advance(std::int64_t ms, std::int64_t stepMs = 50) {
    for (std::int64_t t = 0; t < ms; t += stepMs) {
      clock.advance(std::min(stepMs, ms - t));
      settle(20);
    }
  }

  // Sends a control switch as a test would over HTTP; the answer's status.
  int control(const std::string& pathAndQuery) {
    SoupSession* session = soup_session_new();
    std::string url = "http://127.0.0.1:" + std::to_string(simulator.port()) + pathAndQuery;
    SoupMessage* msg = soup_message_new("POST", url.c_str());
    int status = 0;
    bool done = false;
    struct Result {
      int* status;
      bool* done;
    } result{&status, &done};
    soup_session_send_and_read_async(
        session, msg, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* res, gpointer data) {
          auto* r = static_cast<Result*>(data);
          GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(source), res, nullptr);
          if (body != nullptr) g_bytes_unref(body);
          SoupMessage* m = soup_session_get_async_result_message(SOUP_SESSION(source), res);
          *r->status = m != nullptr ? static_cast<int>(soup_message_get_status(m)) : -1;
          *r->done = true;
        },
        &result);
    pumpUntil(clock, [&] { return done; });
    g_object_unref(msg);
    g_object_unref(session);
    return status;
  }

  VirtualClock clock;
  FakeSecureStorage storage;
  SettingsService settingsService;
  simulator::ServiceSimulator simulator{simulator::loadSimulatorData(SERVICE_SIMULATOR_DATA_DIR)};
  AuthenticationService service{settingsService};
  std::shared_ptr<Settings> settings = std::make_shared<Settings>(std::string("install-1"));
  std::vector<std::shared_ptr<User>> signedIn;
  bool listening = false;
};

}  // namespace mensalo::testing
