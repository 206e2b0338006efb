#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "src/models/abstract_model.h"
#include "src/models/authentication_status.h"
#include "src/models/client.h"
#include "src/models/company_data.h"

namespace mensalo::wamp {
class Client;
class Session;
}  // namespace mensalo::wamp

namespace mensalo {

// The values a new profile may start with.
struct UserArgs {
  std::optional<std::string> username{};
  std::optional<std::string> role{};
  std::optional<Client> client{};
  std::optional<std::string> password{};
  std::optional<std::string> salt{};
  std::optional<bool> rememberMe{};
};

// One customer profile kept on this device. Shared: the settings record, the services and the
// screens hold the same object.
class User : public AbstractModel {
 public:
  User() = default;
  // The salt is kept as given, unchecked.
  explicit User(UserArgs args);
  User(const User&) = delete;
  User& operator=(const User&) = delete;

  Broadcast<AuthenticationStatus> statusController;
  std::optional<std::string> username;
  std::optional<std::string> role;
  std::optional<Client> client;
  std::optional<CompanyData> companyData;
  std::optional<AuthenticationStatus> authenticationStatus;
  std::shared_ptr<wamp::Client> wampClient;
  Subscription connectSubscription;
  std::shared_ptr<wamp::Session> session;
  std::optional<std::vector<std::uint8_t>> clientKey;
  // The WAMP-CRA secret: the derived key once the first challenge was answered, else as typed.
  std::optional<std::string> password;
  std::optional<bool> rememberMe;
  std::optional<std::string> salt;

  static std::shared_ptr<User> fromMap(const Json& map);
  void updateFromMap(const Json& map);
  Json toMap() const;

  // Takes every stored field and the WAMP client of other; status, subscription and session stay.
  void updateFromUser(const User& other);

  void addAuthenticationStatus(AuthenticationStatus status);
  // Statuses emitted after listening; delivered asynchronously.
  Stream<AuthenticationStatus> onAuthenticationStatusChange() { return statusController.stream(); }

  // The salt when it is not empty and the password is a stored derived key, else nothing.
  static std::optional<std::string> normalizeCraSalt(const std::optional<std::string>& password,
                                                     const std::optional<std::string>& salt);
  // Whether the password is the Base64 text of exactly 32 bytes.
  static bool isStoredCraSecret(const std::optional<std::string>& password);
};

}  // namespace mensalo
