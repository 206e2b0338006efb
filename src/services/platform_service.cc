/*
 * Imports old profiles and settings entries from a JSON text into a Settings record and marks the
 * import as done. init closes the migration at once when the record already holds users; otherwise
 * it only notes the handlers as installed, and receiveProfiles does the import. Both ways end in
 * completeMigration, which sets the flag and saves. Listeners get the record after success and
 * failure alike.
 */
#include "src/services/platform_service.h"

#include "src/models/format_exception.h"
#include "src/models/type_error.h"
#include "src/services/settings_service.h"

namespace mensalo {

namespace {

// A value's text form: a text unchanged, none for null, else its ordinary text.
std::optional<std::string> textForm(const Json& map, const char* key) {
  // A number 7 gives "7" and a boolean gives "true", so an id stored as a number still reads as
  // text.
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

// The boolean under name in the entry's "value" map; null reads as false.
bool entryFlag(const Json& entry, const char* name) {
  // A missing value map or a flag of another type throws and so ends the import at this entry;
  // only an absent flag is harmlessly false.
  auto value = entry.find("value");
  if (value == entry.end() || !value->is_object()) {
    throw TypeError("The settings entry holds no value map");
  }
  auto flag = value->find(name);
  if (flag == value->end() || flag->is_null()) return false;
  if (!flag->is_boolean()) throw TypeError(std::string("'") + name + "': expected a boolean");
  return flag->get<bool>();
}

std::shared_ptr<User> migratedUser(const Json& element) {
  UserArgs args;
  args.username = textForm(element, "username");
  args.role = textForm(element, "role");
  // Unlike the names and ids, the password is taken only when it is a text; a number is not
  // converted.
  auto password = element.find("password");
  if (password != element.end() && password->is_string())
    args.password = password->get<std::string>();
  auto salt = textForm(element, "salt");
  // A salt is kept only beside a password that isStoredCraSecret accepts; with any other password
  // it is dropped.
  if (salt && !salt->empty() && User::isStoredCraSecret(args.password)) args.salt = salt;
  auto remember = element.find("rememberMe");
  args.rememberMe = remember != element.end() && remember->is_boolean() && remember->get<bool>();
  Client client;
  client.costCenterName = textForm(element, "costCenter");
  client.costCenterId = textForm(element, "costCenterId");
  VCard card;
  VCardName name;
  name.givenName = textForm(element, "firstName");
  name.surname = textForm(element, "lastName");
  card.names.push_back(std::move(name));
  client.vCard = std::move(card);
  args.client = std::move(client);
  return std::make_shared<User>(std::move(args));
}

}  // namespace

PlatformService& PlatformService::instance() {
  static auto* service = new PlatformService(SettingsService::instance());
  return *service;
}

PlatformService::PlatformService(SettingsService& settingsService)
    : settingsService_(settingsService) {}

Future<void> PlatformService::init(std::shared_ptr<Settings> settings) {
  if (!settings || settings->userMigrationComplete) co_return;
  if (!settings->users.empty()) {
    co_await completeMigration(settings);
    co_return;
  }
  // No native side serves the migration or asset channels on this desktop; the handlers are
  // reached through receiveProfiles.
  handlersInstalled_ = true;
}

Future<void> PlatformService::completeMigration(std::shared_ptr<Settings> settings) {
  if (!settings) co_return;
  // Set before the save, so that the stored record carries the flag.
  settings->userMigrationComplete = true;
  co_await settingsService_.saveSettings(settings);
}

Future<void> PlatformService::receiveProfiles(std::shared_ptr<Settings> settings,
                                              const Json& argument) {
  // The failure is held back so that listeners are told first; the caller still gets it at the
  // end.
  std::exception_ptr failure;
  try {
    if (!settings) throw std::invalid_argument("No settings record to migrate into");
    if (!argument.is_string()) throw TypeError("The profiles argument is no text");
    Json decoded;
    try {
      decoded = Json::parse(argument.get<std::string>());
    } catch (const Json::parse_error& e) {
      throw FormatException(e.what());
    }
    // JSON of another kind, such as a single object, imports nothing but still completes the
    // migration.
    if (decoded.is_array()) {
      // Collected in the loop and applied after it, so that users added by later elements are
      // covered too; the last entry wins.
      std::optional<bool> push;
      for (const auto& element : decoded) {
        if (!element.is_object()) throw TypeError("A migrated element is no map");
        auto username = element.find("username");
        // An element may be a profile, a settings entry or both. The flag keeps a repeated call
        // from adding the users a second time.
        if (username != element.end() && !username->is_null() && !settings->userMigrationComplete) {
          settings->users.push_back(migratedUser(element));
        }
        auto key = textForm(element, "key");
        if (!key) continue;
        if (*key == "cartHint") {
          settings->cartHint = entryFlag(element, "value");
        } else if (*key == "orderWithoutCart") {
          settings->orderWithoutCart = entryFlag(element, "value");
        } else if (*key == "pushNotification") {
          push = entryFlag(element, "value");
        } else if (*key == "rememberMe") {
          // This entry keeps its flag under "rememberMe" instead of "value".
          settings->rememberMe = entryFlag(element, "rememberMe");
        }
      }
      if (push) settings->setPushNotificationForAllUsers(*push);
    }
    co_await completeMigration(settings);
  } catch (...) {
    failure = std::current_exception();
  }
  // Runs with a null record too, so a listener must expect null.
  migrationComplete_.add(settings);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace mensalo
