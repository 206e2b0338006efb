/*
 * Reads and writes the settings record and keeps its list of push names tied to its profiles. Push
 * is stored by name, not by profile, and the public methods that change the list finish with
 * retainProfileNames, which drops names no profile in users has. The profiles must therefore be in
 * place before names are read, set or restored. toMap writes the names of the matching profiles
 * rather than the stored list itself.
 */
#include "src/models/settings.h"

#include <algorithm>

namespace mensalo {
namespace {

// The match is exact, including case and spaces, so callers trim a name before asking.
bool contains(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// The text elements trimmed, empty ones dropped, each once in order of first occurrence.
std::vector<std::string> distinctTrimmedTexts(const Json& list) {
  // For example, [" anna ", 5, "", "anna", "ben"] gives ["anna", "ben"]: the number and the empty
  // text are skipped, and the second "anna" is already there.
  std::vector<std::string> result;
  for (const Json& element : list) {
    // Has to come before get_ref, which throws on a value that is not a string.
    if (!element.is_string()) continue;
    std::string text = trimmed(element.get_ref<const std::string&>());
    if (!text.empty() && !contains(result, text)) result.push_back(std::move(text));
  }
  return result;
}

}  // namespace

std::shared_ptr<Settings> Settings::fromMap(const Json& map) {
  auto settings = std::make_shared<Settings>();
  settings->updateFromMap(map);
  return settings;
}

// The order matters: users is filled before the push names, because both the fallback and
// retainProfileNames look at the profiles' names.
void Settings::updateFromMap(const Json& map) {
  MapReader r(map);
  installationUuid = r.text("installationUuid");
  languageCode = r.text("languageCode");
  themeMode = r.text("themeMode");
  users.clear();
  if (const Json* list = r.tolerantList("users")) {
    for (const Json& element : *list) {
      // The old profiles are gone by now and those before the bad element are already added, so
      // this throw leaves the record partly updated.
      if (!element.is_object()) throw MapReader::typeError("users", "map", element);
      users.push_back(User::fromMap(element));
    }
  }
  enableBiometrics = r.boolean("enableBiometrics").value_or(false);
  // Unlike the flags around it, this one defaults to true, the same as the field's initial value.
  cartHint = r.boolean("cartHint").value_or(true);
  orderWithoutCart = r.boolean("orderWithoutCart").value_or(false);
  // Counts only when the map has no list of names; a list, even an empty one, takes precedence.
  bool legacyPush = r.boolean("pushNotification").value_or(false);
  if (const Json* names = r.tolerantList("pushNotificationUsernames")) {
    pushNotificationUsernames = distinctTrimmedTexts(*names);
  } else {
    pushNotificationUsernames.clear();
    if (legacyPush) {
      // The single flag stood for the whole device, so it is spread over each profile that has a
      // name.
      for (const auto& user : users) {
        if (auto name = profileName(*user)) addName(std::move(*name));
      }
    }
  }
  // Needed after a list from the map, which may name profiles that are not in users.
  retainProfileNames();
  // A record of an earlier version has been through the prompt already.
  initialPushPermissionPromptHandled =
      r.boolean("initialPushPermissionPromptHandled").value_or(true);
  rememberMe = r.boolean("rememberMe").value_or(false);
  userMigrationComplete = r.boolean("userMigrationComplete").value_or(false);
  lastLoggedInUsername = r.text("lastLoggedInUsername");
  if (const Json* hashes = r.tolerantList("hiddenServiceModalHashes")) {
    hiddenServiceModalHashes = distinctTrimmedTexts(*hashes);
  } else {
    hiddenServiceModalHashes.clear();
  }
}

Json Settings::toMap() const {
  Json map = Json::object();
  putText(map, "installationUuid", installationUuid);
  putText(map, "languageCode", languageCode);
  putText(map, "themeMode", themeMode);
  if (!users.empty()) {
    Json list = Json::array();
    for (const auto& user : users)
      list.push_back(user->toMap());
    map["users"] = std::move(list);
  }
  // Flags are written even when false: a missing cartHint or initialPushPermissionPromptHandled
  // would be read back as true.
  map["enableBiometrics"] = enableBiometrics;
  map["cartHint"] = cartHint;
  map["orderWithoutCart"] = orderWithoutCart;
  auto pushUsers = pushNotificationUsers();
  // Derived from the profiles, not stored; it is the flag updateFromMap falls back to when there
  // is no list of names.
  map["pushNotification"] = !pushUsers.empty();
  std::vector<std::string> names;
  // pushNotificationUsers returns only profiles that have a name, so there is a value to
  // dereference.
  for (const auto& user : pushUsers)
    names.push_back(*profileName(*user));
  // Sorting makes the output independent of insertion order. Two profiles named "anna" put the
  // name in twice here, and distinctTrimmedTexts reduces it to one on the next read.
  std::sort(names.begin(), names.end());
  map["pushNotificationUsernames"] = names;
  map["initialPushPermissionPromptHandled"] = initialPushPermissionPromptHandled;
  map["rememberMe"] = rememberMe;
  map["userMigrationComplete"] = userMigrationComplete;
  putText(map, "lastLoggedInUsername", lastLoggedInUsername);
  if (!hiddenServiceModalHashes.empty()) map["hiddenServiceModalHashes"] = hiddenServiceModalHashes;
  return map;
}

std::optional<std::string> Settings::profileName(const User& user) {
  if (!user.username.has_value()) return std::nullopt;
  std::string name = trimmed(*user.username);
  if (name.empty()) return std::nullopt;
  return name;
}

std::vector<std::shared_ptr<User>> Settings::pushNotificationUsers() const {
  std::vector<std::shared_ptr<User>> result;
  for (const auto& user : users) {
    auto name = profileName(*user);
    if (name && contains(pushNotificationUsernames, *name)) result.push_back(user);
  }
  return result;
}

// Compares by name only, so the user need not be one of the objects in users.
bool Settings::isPushNotificationEnabledFor(const User* user) const {
  if (user == nullptr) return false;
  auto name = profileName(*user);
  return name.has_value() && contains(pushNotificationUsernames, *name);
}

// Profiles that share a name are switched together. Enabling a user whose name no profile in users
// has comes to nothing, as retainProfileNames removes the name again.
void Settings::setPushNotificationForUser(const User& user, bool enabled) {
  auto name = profileName(user);
  if (!name) return;
  if (enabled) {
    addName(std::move(*name));
  } else {
    std::erase(pushNotificationUsernames, *name);
  }
  retainProfileNames();
}

void Settings::setPushNotificationForAllUsers(bool enabled) {
  pushNotificationUsernames.clear();
  if (enabled) {
    for (const auto& user : users) {
      if (auto name = profileName(*user)) addName(std::move(*name));
    }
  }
  retainProfileNames();
}

// Replaces the current names. A name whose profile is not in users yet is lost, so add the
// profiles first.
void Settings::restorePushNotificationUsernames(const std::vector<std::string>& names) {
  pushNotificationUsernames.clear();
  for (const auto& n : names) {
    std::string name = trimmed(n);
    if (!name.empty()) addName(std::move(name));
  }
  retainProfileNames();
}

Locale Settings::getLocale(const std::vector<Locale>& platformLocales) const {
  if (isPresent(languageCode)) return Locale{*languageCode, "", ""};
  if (!platformLocales.empty()) return platformLocales.front();
  return Locale{"en", "", ""};
}

// Keeps names unique but doesn't check that a profile has them; callers run retainProfileNames
// once their names are in.
void Settings::addName(std::string name) {
  if (!contains(pushNotificationUsernames, name))
    pushNotificationUsernames.push_back(std::move(name));
}

// With no profiles, none_of holds for each name and the list ends up empty.
void Settings::retainProfileNames() {
  std::erase_if(pushNotificationUsernames, [&](const std::string& name) {
    return std::none_of(users.begin(), users.end(), [&](const auto& user) {
      auto own = profileName(*user);
      return own && *own == name;
    });
  });
}

}  // namespace mensalo
