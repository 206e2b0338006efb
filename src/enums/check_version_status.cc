/*
 * Turns the JSON answer of the version check into typed fields and decides whether it carries
 * something to tell the user. Values that are missing or of the wrong type leave their field at
 * its default instead of failing the whole answer.
 */
#include "src/enums/check_version_status.h"

namespace mensalo {

namespace {

// The type is tested before the read, so a number under "version" counts as absent.
std::optional<std::string> textIn(const Json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool nonEmpty(const std::optional<std::string>& text) {
  return text.has_value() && !text->empty();
}

}  // namespace

CheckVersionStatus CheckVersionStatus::fromRequestMap(const Json& map) {
  CheckVersionStatus status;
  if (!map.is_object()) return status;
  auto success = map.find("success");
  status.success = success != map.end() && success->is_boolean() && success->get<bool>();
  auto code = map.find("error-code");
  // A code sent as text is ignored, and errorCode then stays empty.
  if (code != map.end() && code->is_number_integer()) status.errorCode = code->get<std::int64_t>();
  auto body = map.find("body");
  if (body != map.end() && body->is_object()) {
    status.title = textIn(*body, "title");
    status.message = textIn(*body, "message");
    status.iosLink = textIn(*body, "iosLink");
    status.androidLink = textIn(*body, "androidLink");
    status.webLink = textIn(*body, "webLink");
    status.linuxLink = textIn(*body, "linuxLink");
    status.windowsLink = textIn(*body, "windowsLink");
    status.version = textIn(*body, "version");
  }
  return status;
}

// Any error code, even 0, rules out update information. Links alone are not enough: a title,
// message or version must be non-empty.
bool CheckVersionStatus::hasUpdateInformation() const {
  if (success || errorCode.has_value()) return false;
  return nonEmpty(title) || nonEmpty(message) || nonEmpty(version);
}

}  // namespace mensalo
