#include "mensalo/url_launcher/url_policy.h"

#include <glib.h>

#include <cstring>
#include <memory>

namespace mensalo::url_launcher {

std::optional<std::string> launchableUrl(std::string_view url) {
  if (url.empty()) return std::nullopt;
  const std::string text(url);
  // GLib lets control characters through; a handler could read a line break as a separator.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return std::nullopt;
  }
  GError* error = nullptr;
  std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(
      g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, &error), &g_uri_unref);
  if (!uri) {
    g_clear_error(&error);
    return std::nullopt;
  }
  const std::string scheme = g_uri_get_scheme(uri.get());  // GLib gives it in lower case
  if (scheme == "http" || scheme == "https") {
    const char* host = g_uri_get_host(uri.get());
    if (host == nullptr || *host == '\0' || std::strchr(host, ' ') != nullptr) return std::nullopt;
    return text;
  }
  if (scheme == "mailto" || scheme == "tel") return text;
  return std::nullopt;
}

}  // namespace mensalo::url_launcher
