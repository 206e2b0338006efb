#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mensalo::url_launcher {

// The URL to hand to the desktop when it may be opened: only http and https URLs with a host,
// mailto URLs that ask for no attachment, and tel URLs (scheme in any case). Anything GLib cannot
// parse, a text with control characters, an empty text and every other scheme (file, javascript,
// custom handlers) gives nothing.
std::optional<std::string> launchableUrl(std::string_view url);

inline bool isLaunchableUrl(std::string_view url) {
  return launchableUrl(url).has_value();
}

}  // namespace mensalo::url_launcher
