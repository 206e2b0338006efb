/*
 * Loads and saves a customer profile and publishes its authentication status. The JSON methods
 * cover the stored fields only; the WAMP client, session, subscription and status live in memory
 * and are not written. The password and salt belong together: a salt read from a map is kept only
 * if the password has the form of a derived key.
 */
#include "src/models/user.h"

#include "src/extensions/base64.h"

namespace mensalo {

User::User(UserArgs args)
    : username(std::move(args.username)),
      role(std::move(args.role)),
      client(std::move(args.client)),
      password(std::move(args.password)),
      rememberMe(args.rememberMe),
      salt(std::move(args.salt)) {}

std::shared_ptr<User> User::fromMap(const Json& map) {
  auto user = std::make_shared<User>();
  user->updateFromMap(map);
  return user;
}

void User::updateFromMap(const Json& map) {
  AbstractModel::updateFromMap(map);
  MapReader r(map);
  username = r.text("username");
  role = r.text("role");
  if (const Json* c = r.map("client")) {
    client = Client::fromMap(*c);
  } else {
    client.reset();
  }
  if (const Json* c = r.map("companyData")) {
    companyData = CompanyData::fromMap(*c);
  } else {
    companyData.reset();
  }
  if (auto key = r.text("clientKey")) {
    auto bytes = base64Decode(*key);
    // Unlike an absent key, undecodable text fails the read; the fields above are already
    // replaced, while the password and salt still hold their old values.
    if (!bytes) throw TypeError("'clientKey': expected Base64 text");
    clientKey = std::move(*bytes);
  } else {
    clientKey.reset();
  }
  password = r.text("password");
  rememberMe = r.boolean("rememberMe");
  // Must follow the password, since the check needs the newly read one.
  salt = normalizeCraSalt(password, r.text("salt"));
}

Json User::toMap() const {
  Json map = AbstractModel::toMap();
  putText(map, "username", username);
  putText(map, "role", role);
  if (client.has_value()) map["client"] = client->toMap();
  if (companyData.has_value()) map["companyData"] = companyData->toMap();
  if (clientKey.has_value()) map["clientKey"] = base64Encode(*clientKey);
  putText(map, "password", password);
  putIfSet(map, "rememberMe", rememberMe);
  putText(map, "salt", salt);
  return map;
}

void User::updateFromUser(const User& other) {
  // Going through the map copies what toMap writes and clears what other lacks. The client is not
  // in the map, hence the separate assignment.
  updateFromMap(other.toMap());
  wampClient = other.wampClient;
}

void User::addAuthenticationStatus(AuthenticationStatus status) {
  // Copied before the move below; the other way round, the field would receive a moved-from value.
  authenticationStatus = status;
  statusController.add(std::move(status));
}

std::optional<std::string> User::normalizeCraSalt(const std::optional<std::string>& password,
                                                  const std::optional<std::string>& salt) {
  if (isPresent(salt) && isStoredCraSecret(password)) return salt;
  return std::nullopt;
}

bool User::isStoredCraSecret(const std::optional<std::string>& password) {
  if (!isPresent(password)) return false;
  auto bytes = base64Decode(*password);
  // With padding, 32 bytes make 44 Base64 characters. The test sees only the form, not where the
  // text came from.
  return bytes.has_value() && bytes->size() == 32;
}

}  // namespace mensalo
