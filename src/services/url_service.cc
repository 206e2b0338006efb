/*
 * Turns loosely written web, mail and telephone entries into URLs and opens URLs through the
 * launcher plug-in. The builders return nullopt for input they cannot use. open() sends on only
 * what launchable() returns, and reports a refusal as false.
 */
#include "src/services/url_service.h"

#include <cctype>

#include "mensalo/embedding/channel_names.h"
#include "mensalo/url_launcher/url_policy.h"
#include "src/channels/platform_channel.h"
#include "src/extensions/text.h"

namespace mensalo {

namespace {

// The prefix must be given in lower case, as only the text is lowered.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> UrlService::webSiteUrl(std::string_view site) {
  const std::string text = trimmed(site);
  if (text.empty()) return std::nullopt;
  if (startsWithNoCase(text, "http://") || startsWithNoCase(text, "https://")) return text;
  if (text.find("://") != std::string::npos) return std::nullopt;
  if (text.rfind("//", 0) == 0) return "https:" + text;
  return "https://" + text;
}

std::optional<std::string> UrlService::mailtoUrl(std::string_view address) {
  const std::string text = trimmed(address);
  // In a mailto URL these characters would start or separate header fields or begin a fragment, so
  // such an address is refused, not escaped.
  if (text.empty() || text.find_first_of("?&#") != std::string::npos) return std::nullopt;
  static const char* hex = "0123456789ABCDEF";
  std::string url = "mailto:";
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '@') {
      url += static_cast<char>(c);
    } else {
      // Escapes byte by byte: a space (0x20) gives "%20", and a two-byte UTF-8 letter gives two
      // escapes.
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

std::string UrlService::normalizedTelephone(std::string_view number) {
  std::string text(number);
  // The trunk zero written after the country code is not dialled.
  for (auto at = text.find(" (0) "); at != std::string::npos; at = text.find(" (0) ", at)) {
    // Removes both spaces too: "+49 (0) 30 12" becomes "+4930 12", and the loop below makes it
    // "+493012".
    text.erase(at, 5);
  }
  std::string out;
  for (char c : text) {
    if (c == '+' || (c >= '0' && c <= '9')) out += c;
  }
  return out;
}

std::optional<std::string> UrlService::telUrl(std::string_view number) {
  const std::string digits = normalizedTelephone(number);
  // Text without digits, even a lone "+", gives no URL.
  if (digits.find_first_of("0123456789") == std::string::npos) return std::nullopt;
  return "tel:" + digits;
}

std::optional<std::string> UrlService::launchable(std::string_view url) {
  return url_launcher::launchableUrl(url);
}

Future<bool> UrlService::open(std::string url) {
  auto allowed = launchable(url);
  if (!allowed) return Future<bool>::ready(false);
  Json arguments = Json::object();
  arguments["url"] = *allowed;
  // The callback holds its own copy of the promise, since it may run after this function has
  // returned.
  Promise<bool> opened;
  Future<bool> result = opened.future();
  // A refusal of the plug-in or no plug-in at all: nothing was opened.
  invokeMethod(embedding::channels::kUrlLauncher, "launch", std::move(arguments))
      .then([opened](const Future<Json>& answer) mutable {
        opened.setValue(!answer.hasError() && answer.value().is_boolean() &&
                        answer.value().get<bool>());
      });
  return result;
}

}  // namespace mensalo
