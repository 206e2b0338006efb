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
  // Asks the launcher plug-in to open the URL; true when it was opened, false when the policy
  // refused it or the desktop could not open it. Never fails.
  static Future<bool> open(std::string url);
};

}  // namespace mensalo
