#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/extensions/platform_locales.h"
#include "src/models/map_reader.h"
#include "src/models/user.h"

namespace mensalo {

// The one record kept on the device. Shared and changed in place; changes last once saved.
class Settings {
 public:
  explicit Settings(std::optional<std::string> installationUuid = std::nullopt)
      : installationUuid(std::move(installationUuid)) {}

  std::optional<std::string> installationUuid;
  std::optional<std::string> languageCode;
  std::optional<std::string> themeMode;
  std::vector<std::shared_ptr<User>> users;
  bool cartHint = true;
  bool orderWithoutCart = false;
  // Trimmed profile names, in insertion order, each once.
  std::vector<std::string> pushNotificationUsernames;
  bool initialPushPermissionPromptHandled = false;
  bool rememberMe = false;
  bool userMigrationComplete = false;
  bool enableBiometrics = false;
  std::optional<std::string> lastLoggedInUsername;
  std::vector<std::string> hiddenServiceModalHashes;

  static std::shared_ptr<Settings> fromMap(const Json& map);
  void updateFromMap(const Json& map);
  Json toMap() const;

  // The profiles, in list order, whose name has push; equal names both count.
  std::vector<std::shared_ptr<User>> pushNotificationUsers() const;
  bool pushNotification() const { return !pushNotificationUsers().empty(); }
  bool isPushNotificationEnabledFor(const User* user) const;
  void setPushNotificationForUser(const User& user, bool enabled);
  void setPushNotificationForAllUsers(bool enabled);
  void restorePushNotificationUsernames(const std::vector<std::string>& names);

  // The chosen language alone, else the first of the desktop's preferred locales, else "en".
  Locale getLocale() const { return getLocale(platformLocales()); }
  Locale getLocale(const std::vector<Locale>& platformLocales) const;

  // A profile's username trimmed; nothing when it has none or it is empty after trimming.
  static std::optional<std::string> profileName(const User& user);

 private:
  void addName(std::string name);
  // Drops every push name that is no current profile's name.
  void retainProfileNames();
};

}  // namespace mensalo
