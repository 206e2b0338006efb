#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/future.h"
#include "src/models/client_group.h"
#include "src/models/json.h"
#include "src/models/qr_code_scan_result.h"
#include "src/models/registration.h"
#include "src/models/registration_information.h"
#include "src/models/school.h"

namespace Gtk {
class Widget;
}

namespace mensalo {

class AuthenticationService;

// The public registration procedures, reached over the public data bridge without a sign-in.
// Each operation shows its own failure in a dialog at the calling screen (while it is still
// shown) and still answers a usable value, so callers only branch on the value.
class RegistrationService {
 public:
  static RegistrationService& instance();

  AuthenticationService& authenticationService() const { return authenticationService_; }

  // The procedures without the tenant's prefix, as the bridge is given them.
  static constexpr const char* kGetSchools = "public.get.schools";
  static constexpr const char* kGetClientGroups = "public.get.client.groups";
  static constexpr const char* kGetRegistrationBySchool = "public.get.registration.data.by.school";
  static constexpr const char* kGetRegistrationDataFromClientGroupUuid =
      "public.get.registration.data.from.client.group.uuid";
  static constexpr const char* kRegisterClient = "public.register.client";
  static constexpr const char* kGetRegistrationFile = "public.get.registration.file";

  // The full names, with the prefix of the tenant the authentication service serves.
  std::string procedureGetSchools() const;
  std::string procedureGetClientGroups() const;
  std::string procedureGetRegistrationBySchools() const;
  std::string procedureGetRegistrationDataFromClientGroupUuid() const;
  std::string procedureRegisterClient() const;
  std::string procedureGetRegistrationFile() const;

  // The search text goes out unchanged, also when it is empty.
  Future<std::vector<School>> findSchool(Gtk::Widget& context, std::string text);
  // The search is trimmed and only sent when it is not empty.
  Future<std::vector<ClientGroup>> getClientGroups(Gtk::Widget& context, std::string search,
                                                   std::string schoolId,
                                                   bool withUserFeedback = true);
  // The first group the remark finds; none when it finds none, or for an empty remark or school.
  Future<std::optional<ClientGroup>> resolveClientGroupForInfo(Gtk::Widget& context,
                                                               std::string remark,
                                                               std::string schoolId);
  // Tried with the client identifier and version first, then once without them; the defaults
  // when both fail.
  Future<RegistrationInformation> getRegistrationInformation(
      Gtk::Widget& context, School school, std::optional<std::string> clientGroupId);
  Future<QRCodeScanResult> parseQrCodeContent(Gtk::Widget& context,
                                              std::optional<std::string> text);
  // True when registered, also when the backend registered without sending the mail (4017).
  // Completes once its dialog is closed.
  Future<bool> sendRegistration(Gtk::Widget& context, Registration registration);
  // Opens the document's link through the URL policy.
  void downloadFile(Gtk::Widget& context, const School& school,
                    const std::optional<std::string>& clientGroupId, const std::string& fileName);
  // The document's link as downloadFile opens it.
  std::string registrationFileLink(Gtk::Widget& context, const School& school,
                                   const std::optional<std::string>& clientGroupId,
                                   const std::string& fileName) const;

  // The code registered without a confirmation mail.
  static constexpr std::int64_t kRegisteredWithoutMail = 4017;

  // The reading rules of the replies.
  static std::optional<std::string> qrCodeId(const std::optional<std::string>& text);
  static std::optional<bool> parseBool(const Json& value);
  static std::optional<double> parseDouble(const Json& value);
  static std::optional<Json> extractErrorPayload(const Json& reply);
  static std::optional<std::int64_t> extractErrorCode(const std::optional<Json>& payload);
  static std::optional<std::string> extractUserMessage(const std::optional<Json>& payload);

 protected:
  explicit RegistrationService(AuthenticationService& authenticationService)
      : authenticationService_(authenticationService) {}

 private:
  std::string fullName(const char* procedure) const;

  AuthenticationService& authenticationService_;
};

}  // namespace mensalo
