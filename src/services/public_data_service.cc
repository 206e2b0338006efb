/*
 * Builds GET links for backend procedures, sends them and reduces each outcome to one JSON map.
 * get takes its URL from getLink, awaits the answer and hands it to resultOf, so callers read
 * "success" instead of handling transport errors. Instances are shared through a map keyed by
 * endpoint, and getContextInstance finds the one for a screen.
 */
#include "src/services/public_data_service.h"

#include <glib.h>

#include "mensalo/http/http_get.h"
#include "mensalo/wamp/serializer.h"
#include "src/config/tenant_config.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"

namespace mensalo {

namespace {

std::map<std::string, std::shared_ptr<PublicDataService>>& instances() {
  static std::map<std::string, std::shared_ptr<PublicDataService>> cache;
  return cache;
}

// Plain ASCII ranges rather than isalnum, whose answer depends on the locale; bytes from 0x80 up
// are not in them and get encoded.
bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
}

// The JSON value of the body, the empty text for an empty body, nullopt when it is not UTF-8
// JSON.
std::optional<Json> decodeBody(const std::string& body) {
  if (body.empty()) return Json("");
  // Given an explicit length, g_utf8_validate also rejects a zero byte inside the body.
  if (!g_utf8_validate(body.data(), static_cast<gssize>(body.size()), nullptr)) return std::nullopt;
  Json value = wamp::parseBoundedJson(body);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace

// Only a 204, or a 200 with a readable body, becomes a success. A 404 with the body {"code":5}
// gives {"success":false,"body":{"code":5}}; a 200 with broken JSON stays a bare false.
Json PublicDataService::resultOf(const http::Response& response) {
  Json result = Json::object();
  result["success"] = false;
  if (response.kind == http::Response::Kind::socketError) {
    result["error-code"] = response.socketErrorCode;
    return result;
  }
  if (response.kind != http::Response::Kind::answered) return result;
  // A 204 leaves "data" out, whereas an empty 200 body gives the empty text as "data".
  if (response.status == 204) {
    result["success"] = true;
    return result;
  }
  auto body = decodeBody(response.body);
  if (!body) return result;
  if (response.status == 200) {
    result["success"] = true;
    result["data"] = *body;
  } else {
    result["body"] = *body;
  }
  return result;
}

// The client id only tells cached instances apart; the links carry the realm but no client id.
PublicDataService::PublicDataService(const Environment& environment, TechnicalIdentifiers technical,
                                     std::string token)
    : httpUrl_(environment.httpUrl()),
      realm_(environment.realm),
      technical_(std::move(technical)),
      token_(std::move(token)) {}

std::shared_ptr<PublicDataService> PublicDataService::getContextInstance(Gtk::Widget& context) {
  return getInstance(ServiceProvider::environment(context),
                     TenantConfig::of(ServiceProvider::tenantOf(context)).technical);
}

std::string PublicDataService::endpointKey(const Environment& environment) {
  return environment.httpUrl() + "-" + environment.realm + "-" + environment.clientId;
}

std::shared_ptr<PublicDataService> PublicDataService::getInstance(
    const Environment& environment, std::optional<TechnicalIdentifiers> technical,
    std::optional<std::string> token) {
  auto& cache = instances();
  std::string key = endpointKey(environment);
  auto it = cache.find(key);
  // For a known endpoint the given identifiers and token are ignored: the first caller decides
  // them for the life of the process.
  if (it != cache.end()) return it->second;
  TechnicalIdentifiers ids = technical ? *technical : TenantConfig::of(buildTenant()).technical;
  std::shared_ptr<PublicDataService> instance(
      new PublicDataService(environment, ids, token ? *token : ids.publicDataToken));
  cache[key] = instance;
  return instance;
}

std::string PublicDataService::percentEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (isUnreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high four bits give the first digit: a space (0x20) becomes %20, and "ü", the bytes C3
      // BC, becomes %C3%BC.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string PublicDataService::getLink(const std::string& token,
                                       const std::optional<std::string>& fileName, bool addFileName,
                                       const std::string& procedure, const Json& kwargs) const {
  std::string path = technical_.topic(procedure);
  // The topic's dots become path separators: a.b.c turns into a/b/c.
  for (char& c : path) {
    if (c == '.') c = '/';
  }
  std::string url =
      httpUrl_ + "/" + path + "?token=" + percentEncode(token) + "&realm=" + percentEncode(realm_);
  if (fileName) {
    // The last dot counts: "form.v2.pdf" gives the content type pdf and the stem form.v2.
    auto dot = fileName->rfind('.');
    if (dot != std::string::npos) {
      url += "&contentType=" + percentEncode(fileName->substr(dot + 1));
    }
    if (addFileName) {
      std::string stem = dot == std::string::npos ? "" : fileName->substr(0, dot);
      url += "&fileName=" + percentEncode(stem);
    }
  }
  // Anything but an object is sent as {}, so the parameter is present in each link.
  Json args = kwargs.is_object() ? kwargs : Json::object();
  url += "&argumentsKeywords=" +
         percentEncode(args.dump(-1, ' ', false, Json::error_handler_t::replace));
  return url;
}

Future<Json> PublicDataService::get(const std::string& procedure, const Json& kwargs) {
  std::string url = getLink(token_, std::nullopt, false, procedure, kwargs);
  http::Response response = co_await http::get(url, kRequestTimeoutMs);
  co_return resultOf(response);
}

// Has the same four codes and the same fallback as getSocketErrorMessage. A code added to one
// switch needs its case in the other, or key and text part ways.
const char* PublicDataService::socketErrorMessageKey(int code) {
  switch (code) {
    case 101:
      return "service_public_data_error_message_connection_not_available";
    case 110:
      return "service_public_data_error_message_connection_timeout";
    case 111:
      return "service_public_data_error_message_connection_refused";
    case 113:
      return "service_public_data_error_message_host_not_reachable";
    default:
      return "service_public_data_error_message_unknown";
  }
}

std::string PublicDataService::getSocketErrorMessage(const AppLocalizations* l10n, int code) {
  if (l10n == nullptr) return "";
  switch (code) {
    case 101:
      return l10n->service_public_data_error_message_connection_not_available();
    case 110:
      return l10n->service_public_data_error_message_connection_timeout();
    case 111:
      return l10n->service_public_data_error_message_connection_refused();
    case 113:
      return l10n->service_public_data_error_message_host_not_reachable();
    default:
      return l10n->service_public_data_error_message_unknown();
  }
}

}  // namespace mensalo
