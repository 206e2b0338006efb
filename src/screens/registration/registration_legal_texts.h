#pragma once

#include <optional>
#include <string>

namespace mensalo {

class AppLocalizations;
struct RegistrationInformation;

// The advance notice of SEPA debits: the creditor id stands out between the two texts.
struct RegistrationPreNotificationText {
  std::string prefix;
  std::string creditorId;
  std::string suffix;
};

// The consent texts of the registration, naming the contracting company when the options do.
struct RegistrationLegalTexts {
  static std::string contract(const AppLocalizations* l10n, const RegistrationInformation* options);
  static std::string mandate(const AppLocalizations* l10n, const RegistrationInformation* options);
  // None without bank data or without a creditor id.
  static std::optional<RegistrationPreNotificationText> preNotification(
      const AppLocalizations* l10n, const RegistrationInformation* options);
  // The trimmed text, none when it is empty.
  static std::optional<std::string> nonEmpty(const std::optional<std::string>& text);
};

}  // namespace mensalo
