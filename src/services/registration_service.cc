/*
 * Looks up schools, client groups and registration options through the backend's public
 * procedures, reads QR codes and sends registrations. Each request goes through the
 * PublicDataService of the calling screen and awaits a reply map, which small helpers check and
 * unpack. For the lookups, a transport failure, a refusal and unreadable data end alike: in an
 * empty result, with an error text unless the caller wants none. The screen is held weakly over
 * the wait, and its messages are dropped once it has gone. sendRegistration sorts refusals by
 * code, since one of them counts as success.
 */
#include "src/services/registration_service.h"

#include <gtkmm/widget.h>

#include <charconv>
#include <cmath>
#include <exception>

#include "mensalo/ui/weak_widget.h"
#include "src/config/environment.h"
#include "src/config/tenant_config.h"
#include "src/extensions/text.h"
#include "src/provider/service_provider.h"
#include "src/services/authentication_service.h"
#include "src/services/public_data_service.h"
#include "src/services/tenant_procedure.h"
#include "src/services/url_service.h"
#include "src/services/util_service.h"

namespace mensalo {
namespace {

// The calling screen: requests outlive screens.
using ContextRef = ui::WeakWidget;

// Does nothing once the screen is gone. The message is not awaited, so the caller goes on while it
// shows.
void showError(ContextRef& context, const std::string& text) {
  if (Gtk::Widget* widget = context.get()) unawaited(UtilService::showError(*widget, text));
}

// A missing "success", or one that is no boolean, counts as failure, so a reply needs no check
// before this call.
bool succeeded(const Json& reply) {
  if (!reply.is_object()) return false;
  auto it = reply.find("success");
  return it != reply.end() && it->is_boolean() && it->get<bool>();
}

// The "models" list of a successful reply, or null.
const Json* modelsOf(const Json& reply) {
  if (!succeeded(reply)) return nullptr;
  auto data = reply.find("data");
  if (data == reply.end() || !data->is_object()) return nullptr;
  auto models = data->find("models");
  // The pointer reaches into reply, so reply must outlive it; the callers keep theirs in a local
  // while they walk the list.
  return models != data->end() && models->is_array() ? &*models : nullptr;
}

// An ordinary function, not a coroutine: the context is used up before it returns. The shared
// pointer is a temporary, but the instance cache keeps the service alive during the request.
Future<Json> bridgeCall(Gtk::Widget& context, const char* procedure, const Json& kwargs) {
  return PublicDataService::getContextInstance(context)->get(procedure, kwargs);
}

// The bridge of the context, taken before the first wait (the context may go during one).
std::shared_ptr<PublicDataService> bridgeOf(Gtk::Widget& context) {
  return PublicDataService::getContextInstance(context);
}

// The registration options of a reply, none when it has none or they do not read.
std::optional<RegistrationInformation> registrationInformationOf(const Json& reply) {
  if (!succeeded(reply)) return std::nullopt;
  auto data = reply.find("data");
  if (data == reply.end() || !data->is_object()) return std::nullopt;
  auto options = data->find("additionalRegistrationData");
  if (options == data->end() || !options->is_object()) return std::nullopt;
  // A throwing fromMap becomes "none", which lets getRegistrationInformation go on to its second
  // call.
  try {
    return RegistrationInformation::fromMap(*options);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A decimal whole number with an optional sign and blanks around it.
std::optional<std::int64_t> wholeNumberOf(const std::string& text) {
  std::string digits = trimmed(text);
  std::string_view view = digits;
  // from_chars accepts a minus but no plus, so the plus is removed by hand: "+42" gives 42. "+-5"
  // keeps its plus and is refused.
  if (view.size() > 1 && view.front() == '+' && view[1] != '-') view.remove_prefix(1);
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  // from_chars stops at the first character it cannot use, so the end must be compared: "12a"
  // gives none. A number beyond 64 bits sets the error.
  if (view.empty() || error != std::errc() || end != view.data() + view.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

RegistrationService& RegistrationService::instance() {
  static auto* service = new RegistrationService(AuthenticationService::instance());
  return *service;
}

// Serves the name getters below. The requests pass the bare constants instead, because getLink
// runs them through the tenant's topic itself.
std::string RegistrationService::fullName(const char* procedure) const {
  return tenantProcedure(procedure);
}

std::string RegistrationService::procedureGetSchools() const {
  return fullName(kGetSchools);
}
std::string RegistrationService::procedureGetClientGroups() const {
  return fullName(kGetClientGroups);
}
std::string RegistrationService::procedureGetRegistrationBySchools() const {
  return fullName(kGetRegistrationBySchool);
}
std::string RegistrationService::procedureGetRegistrationDataFromClientGroupUuid() const {
  return fullName(kGetRegistrationDataFromClientGroupUuid);
}
std::string RegistrationService::procedureRegisterClient() const {
  return fullName(kRegisterClient);
}
std::string RegistrationService::procedureGetRegistrationFile() const {
  return fullName(kGetRegistrationFile);
}

Future<std::vector<School>> RegistrationService::findSchool(Gtk::Widget& context,
                                                            std::string text) {
  // Taken before the wait: the screen may be destroyed while the request runs, and the plain
  // reference must not be used after that.
  ContextRef ref(context);
  Json kwargs = Json::object();
  kwargs["search"] = text;
  Future<Json> call = bridgeCall(context, kGetSchools, kwargs);
  Json reply = co_await call;
  if (const Json* models = modelsOf(reply)) {
    try {
      std::vector<School> schools;
      for (const Json& element : *models) {
        // An element that is no object is skipped here, whereas getClientGroups lets one fail the
        // whole list.
        if (element.is_object()) schools.push_back(School::fromMap(element));
      }
      // A readable reply without schools also returns here, so finding nothing shows no error.
      co_return schools;
    } catch (const std::exception&) {
      // A school that does not read fails the search like a reply without schools.
    }
  }
  showError(ref, std::string("Es konnten keine Schulen geladen werden!"));
  co_return std::vector<School>{};
}

Future<std::vector<ClientGroup>> RegistrationService::getClientGroups(Gtk::Widget& context,
                                                                      std::string search,
                                                                      std::string schoolId,
                                                                      bool withUserFeedback) {
  ContextRef ref(context);
  const std::string text = trimmed(search);
  Json kwargs = Json{{"id", schoolId}};
  // A blank search is left out altogether instead of being sent as an empty text.
  if (!text.empty()) kwargs["search"] = text;
  Future<Json> call = bridgeCall(context, kGetClientGroups, kwargs);
  Json reply = co_await call;
  if (const Json* models = modelsOf(reply)) {
    std::vector<ClientGroup> groups;
    bool readable = true;
    // One unreadable group discards the whole list, so the caller does not choose from a list with
    // silent gaps.
    for (const Json& element : *models) {
      if (!element.is_object()) {
        readable = false;
        break;
      }
      try {
        groups.push_back(ClientGroup::fromMap(element));
      } catch (const std::exception&) {
        readable = false;
        break;
      }
    }
    if (readable) co_return groups;
  }
  // With false, as resolveClientGroupForInfo passes it, a failure looks the same as an empty list.
  if (withUserFeedback) {
    showError(ref, text.empty() ? std::string("Es konnten keine Kundengruppen geladen werden!")
                                : "Es konnten keine Kundengruppen zum Suchbegriff " + text +
                                      " geladen werden!");
  }
  co_return std::vector<ClientGroup>{};
}

Future<std::optional<ClientGroup>> RegistrationService::resolveClientGroupForInfo(
    Gtk::Widget& context, std::string remark, std::string schoolId) {
  const std::string text = trimmed(remark);
  // getClientGroups drops a blank search, so going on without a remark would ask for unfiltered
  // groups and take the first of them.
  if (text.empty() || schoolId.empty()) co_return std::nullopt;
  // A remark that finds no group gives none: the person then picks the group, rather than being
  // registered in whatever group the school lists first.
  Future<std::vector<ClientGroup>> found = getClientGroups(context, text, schoolId, false);
  std::vector<ClientGroup> groups = co_await found;
  if (groups.empty()) co_return std::nullopt;
  // With several hits the first in the backend's order is taken.
  co_return groups.front();
}

// Asks twice: first with the client id and the version added, then, when that brings no readable
// options, with the school and group alone. Only when both fail does the screen show an error, and
// the caller gets a default RegistrationInformation.
Future<RegistrationInformation> RegistrationService::getRegistrationInformation(
    Gtk::Widget& context, School school, std::optional<std::string> clientGroupId) {
  ContextRef ref(context);
  std::shared_ptr<PublicDataService> bridge = bridgeOf(context);
  Json base = Json{{"id", school.id ? Json(*school.id) : Json(nullptr)}};
  if (clientGroupId) base["clientGroupId"] = *clientGroupId;
  // Copied before the extra keys are added, so base stays unchanged for the second call.
  Json full = base;
  // The tenant is looked up from the widget, so this has to come before the first wait.
  full["identifier"] = EnvironmentTenant::getEnvironment(ServiceProvider::tenantOf(context),
                                                         authenticationService_.mode())
                           .clientId;
  std::string version;
  try {
    Future<std::string> read = UtilService::appVersionShort();
    version = co_await read;
  } catch (const std::exception&) {
    // Without a readable version the call goes out with an empty one; the retry has none.
  }
  full["version"] = version;
  Future<Json> firstCall = bridge->get(kGetRegistrationBySchool, full);
  Json first = co_await firstCall;
  if (auto options = registrationInformationOf(first)) co_return *options;
  Future<Json> secondCall = bridge->get(kGetRegistrationBySchool, base);
  Json second = co_await secondCall;
  if (auto options = registrationInformationOf(second)) co_return *options;
  showError(ref,
            "Es konnten keine Zusatzinformationen zur Schule " + school.name + " geladen werden!");
  co_return RegistrationInformation();
}

std::optional<std::string> RegistrationService::qrCodeId(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  static const std::string marker = "?uuid=";
  // The last marker counts: "x?uuid=abc" gives "abc", and a text that ends with the marker gives
  // an empty id. A text without the marker is taken as the id itself.
  auto at = text->rfind(marker);
  if (at == std::string::npos) return text;
  return text->substr(at + marker.size());
}

std::optional<bool> RegistrationService::parseBool(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  // Each number but 0 is true, so the number 2 is true while the text "2" gives none.
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) {
    std::string text = value.get<std::string>();
    std::string lower;
    for (char c : text)
      lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // The words match in either case, but blanks are not trimmed: "TRUE" is true and " true" gives
    // none.
    if (lower == "true" || text == "1") return true;
    if (lower == "false" || text == "0") return false;
  }
  return std::nullopt;
}

std::optional<double> RegistrationService::parseDouble(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return std::nullopt;
  std::string text = trimmed(value.get<std::string>());
  std::string_view view = text;
  // from_chars knows no leading plus, so one is removed: "+1.5" gives 1.5. A second plus is
  // refused below.
  if (!view.empty() && view.front() == '+') view.remove_prefix(1);
  if (view.empty() || view.front() == '+') return std::nullopt;
  double number = 0;
  auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), number);
  // "1,5" is refused because reading stops at the comma. from_chars also accepts "inf" and "nan",
  // which isfinite turns away.
  if (error != std::errc() || end != view.data() + view.size() || !std::isfinite(number)) {
    return std::nullopt;
  }
  return number;
}

Future<QRCodeScanResult> RegistrationService::parseQrCodeContent(Gtk::Widget& context,
                                                                 std::optional<std::string> text) {
  ContextRef ref(context);
  std::optional<std::string> id = qrCodeId(text);
  Json kwargs = Json::object();
  // A missing text is still sent, as a null uuid; the reply then decides the outcome.
  kwargs["uuid"] = id ? Json(*id) : Json(nullptr);
  Future<Json> call = bridgeCall(context, kGetRegistrationDataFromClientGroupUuid, kwargs);
  Json reply = co_await call;
  if (succeeded(reply) && reply.contains("data") && reply["data"].is_object()) {
    const Json& data = reply["data"];
    try {
      QRCodeScanResult result;
      if (auto it = data.find("cashControlRegistrationUserGroup"); it != data.end()) {
        // A limit that does not parse stays unset and leaves the rest of the scan intact.
        result.cashControlLimit = parseDouble(*it);
      }
      if (auto it = data.find("requestChipId"); it != data.end()) {
        result.requestChipId = parseBool(*it);
      }
      if (auto it = data.find("requestChipIdText"); it != data.end() && it->is_string()) {
        result.requestChipIdText = it->get<std::string>();
      }
      // A school or group that is absent or null is simply left unset, so a successful result may
      // hold one without the other.
      if (auto it = data.find("school"); it != data.end() && it->is_object()) {
        result.school = School::fromMap(*it);
      }
      if (auto it = data.find("clientGroup"); it != data.end() && it->is_object()) {
        result.clientGroup = ClientGroup::fromMap(*it);
      }
      co_return result;
    } catch (const std::exception&) {
      // A code whose school or group does not read counts as unreadable.
    }
  }
  showError(ref, std::string("Es konnten keine Informationen vom QR-Code gelesen werden!"));
  co_return QRCodeScanResult{};
}

std::optional<Json> RegistrationService::extractErrorPayload(const Json& reply) {
  if (!reply.is_object()) return std::nullopt;
  auto data = reply.find("data");
  const Json* candidate = nullptr;
  // "data" goes before "body", the key under which resultOf puts the answer of a refusal. When the
  // one found is no object, the whole reply is used: {"success":false,"body":"no"} comes back as
  // it is, and no code is found in it.
  if (data != reply.end()) {
    candidate = &*data;
  } else if (auto body = reply.find("body"); body != reply.end()) {
    candidate = &*body;
  }
  if (candidate != nullptr && candidate->is_object()) return *candidate;
  return reply;
}

std::optional<std::int64_t> RegistrationService::extractErrorCode(
    const std::optional<Json>& payload) {
  if (!payload || !payload->is_object()) return std::nullopt;
  auto code = payload->find("code");
  if (code == payload->end()) return std::nullopt;
  if (code->is_number_integer()) return code->get<std::int64_t>();
  if (code->is_number_float()) {
    double value = code->get<double>();
    // Tested before the cast, which is undefined for a double outside the 64-bit range; 9.2e18
    // lies just below its limit of about 9.223e18. Within it the fraction is cut off: 3.7 gives 3
    // and -3.7 gives -3.
    if (!std::isfinite(value) || std::fabs(value) > 9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(value));
  }
  // A code sent as text counts too: " 12 " gives 12 and "12.5" gives none.
  if (code->is_string()) return wholeNumberOf(code->get<std::string>());
  return std::nullopt;
}

std::optional<std::string> RegistrationService::extractUserMessage(
    const std::optional<Json>& payload) {
  if (!payload || !payload->is_object()) return std::nullopt;
  auto message = payload->find("userMessage");
  if (message == payload->end() || !message->is_string()) return std::nullopt;
  std::string text = message->get<std::string>();
  // A blank message counts as none, so that the caller's own text is shown instead of an empty
  // one.
  if (isBlank(text)) return std::nullopt;
  return text;
}

// True means that the client is registered, with or without a mail. The backend's userMessage is
// preferred to the built-in text in both kinds of message.
Future<bool> RegistrationService::sendRegistration(Gtk::Widget& context,
                                                   Registration registration) {
  ContextRef ref(context);
  Json kwargs = Json::object();
  kwargs["model"] = registration.toMap();
  Future<Json> call = bridgeCall(context, kRegisterClient, kwargs);
  Json reply = co_await call;
  if (succeeded(reply)) co_return true;
  std::optional<Json> payload = extractErrorPayload(reply);
  std::optional<std::string> message = extractUserMessage(payload);
  // A reply without a readable code gives an empty optional, which does not equal the constant and
  // so falls through to the error below.
  if (extractErrorCode(payload) == kRegisteredWithoutMail) {
    if (Gtk::Widget* widget = ref.get()) {
      const std::string text = message.value_or(
          "Die Registrierung wurde erfolgreich abgeschlossen, aber keine Mail versandt.");
      Future<void> closed = UtilService::showInfo(*widget, text);
      // Awaited, unlike in showError above, so the caller gets its result only after this future
      // is done. With the screen gone the result is the same, without a message.
      co_await closed;
    }
    co_return true;
  }
  if (Gtk::Widget* widget = ref.get()) {
    const std::string text =
        message.value_or("Die Registrierung konnte nicht an den Server übertragen werden!");
    Future<void> closed = UtilService::showError(*widget, text);
    // widget is not used after this wait, during which the screen may go.
    co_await closed;
  }
  co_return false;
}

// Needs a live context, from which it reads both the tenant and the service, and sends nothing
// itself.
std::string RegistrationService::registrationFileLink(
    Gtk::Widget& context, const School& school, const std::optional<std::string>& clientGroupId,
    const std::string& fileName) const {
  const TechnicalIdentifiers& technical =
      TenantConfig::of(ServiceProvider::tenantOf(context)).technical;
  Json kwargs = Json::object();
  kwargs["id"] = school.id ? Json(*school.id) : Json(nullptr);
  kwargs["clientGroupId"] = clientGroupId ? Json(*clientGroupId) : Json(nullptr);
  kwargs["fileName"] = fileName;
  // Uses the tenant's token for registration files instead of the service's own. With true,
  // "form.pdf" adds the content type pdf and the stem form to the query; the full name travels in
  // the keyword arguments.
  return PublicDataService::getContextInstance(context)->getLink(
      technical.registrationFileToken, fileName, true, kGetRegistrationFile, kwargs);
}

// The link is built at once, while the context is valid; only the opening goes on after the
// return.
void RegistrationService::downloadFile(Gtk::Widget& context, const School& school,
                                       const std::optional<std::string>& clientGroupId,
                                       const std::string& fileName) {
  // Whether the desktop could open it changes nothing here.
  unawaited(UrlService::open(registrationFileLink(context, school, clientGroupId, fileName)));
}

}  // namespace mensalo
