#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mensalo/async/future.h"

namespace mensalo {

// Opens URLs with the desktop's handler. Every URL the program opens passes here, so the policy
// (only http and https URLs with a host, mailto without an attachment, and tel) is applied in one
// place.
class UrlService {
 public:
  UrlService() = delete;

  // The URL as it would be handed to the desktop, or none when the policy refuses it.
  static std::optional<std::string> launchable(std::string_view url);
  // The links the program makes from addresses of the backend or the tenant, before the policy:
  // a web site, trimmed, with "https://" where it names no scheme (none when empty or when it
  // names another scheme);
  static std::optional<std::string> webSiteUrl(std::string_view site);
  // "mailto:" and the trimmed address percent-encoded; none when it is empty or holds "?", "&"
  // or "#", which would add headers (a subject, a body, copies) to the mail;
  static std::optional<std::string> mailtoUrl(std::string_view address);
  // "tel:" and the number without " (0) " and without anything but "+" and digits; none
  // without a digit.
  static std::optional<std::string> telUrl(std::string_view number);
  static std::string normalizedTelephone(std::string_view number);

  // Asks the launcher plug-in to open the URL; true when it was opened, false when the policy
  // refused it or the desktop could not open it. Never fails.
  static Future<bool> open(std::string url);
};

}  // namespace mensalo
