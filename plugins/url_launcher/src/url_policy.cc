#include "mensalo/url_launcher/url_policy.h"

#include <glib.h>

#include <cstring>
#include <memory>

namespace mensalo::url_launcher {
namespace {

// Some mail programs attach the local file a mailto link names: such a link could send the
// user's files away.
bool asksForAttachment(GUri* uri) {
  const char* query = g_uri_get_query(uri);
  if (query == nullptr) return false;
  GHashTable* params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_CASE_INSENSITIVE, nullptr);
  if (params == nullptr) return true;  // an unreadable query is not passed on
  bool attach =
      g_hash_table_contains(params, "attach") || g_hash_table_contains(params, "attachment");
  g_hash_table_unref(params);
  return attach;
}

}  // namespace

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
  if (scheme == "mailto" && asksForAttachment(uri.get())) return std::nullopt;
  if (scheme == "mailto" || scheme == "tel") return text;
  return std::nullopt;
}

}  // namespace mensalo::url_launcher
