// Account procedures on the current session and over the public data bridge, and the version
// check.
#include "mensalo/wamp/session.h"
#include "src/services/authentication_service.h"
#include "src/services/settings_service.h"
#include "src/services/util_service.h"

namespace mensalo {

namespace {

// Called before the first session call of the session-based procedures here, so an absent user and
// an absent session fail alike with AuthenticationStateError. It tests presence alone, not whether
// the session is still connected.
void requireSession(const std::shared_ptr<User>& user) {
  // Without a session nothing can reach the backend, and nothing may pretend it did.
  if (!user || !user->session) throw AuthenticationStateError("Not connected to the service");
}

}  // namespace

Future<void> AuthenticationService::changePassword(std::shared_ptr<User> profile,
                                                   std::string oldPassword,
                                                   std::string newPassword) {
  // The profile's own salt goes first, then that of the current user; with neither, the old
  // password's key is derived with an empty salt.
  std::string salt = isPresent(profile->salt)                      ? *profile->salt
                     : currentUser && isPresent(currentUser->salt) ? *currentUser->salt
                                                                   : std::string();
  Json kwargs = Json::object();
  kwargs["oldPasswordHash"] = storedKey(oldPassword, salt);
  kwargs["password"] = newPassword;
  requireSession(profile);
  co_await profile->session->call(procedureChangeUserPassword(), nullptr, kwargs);
  // A failed call throws out of the await above, so the remembered key changes only once the
  // backend has accepted the new password. rememberMe is optional: unset compares unequal to true
  // and leaves the stored key as it was.
  if (profile->rememberMe == true)
    profile->password = storedKey(newPassword, profile->salt.value_or(""));
}

Future<void> AuthenticationService::setOrderConfirmationMailSettings(bool cancellations,
                                                                     bool changes, bool orders) {
  // Held in a local so that the waits below keep working on the same user even if currentUser
  // changes meanwhile.
  auto user = currentUser;
  requireSession(user);
  Json kwargs = Json::object();
  kwargs["enableOrderConfirmationMailForOrders"] = orders;
  kwargs["enableOrderConfirmationMailForCancellations"] = cancellations;
  kwargs["enableOrderConfirmationMailForChanges"] = changes;
  co_await user->session->call(procedureSetOrderConfirmationMailSettings(), nullptr, kwargs);
  // Runs after the call has succeeded, so a refused change leaves the local flags as they were.
  auto apply = [&](Client& client) {
    client.enableOrderConfirmationMailForOrders = orders;
    client.enableOrderConfirmationMailForCancellations = cancellations;
    client.enableOrderConfirmationMailForChanges = changes;
  };
  if (user->client) apply(*user->client);
  if (settings && isPresent(user->username)) {
    // The settings may hold another User object for the same person, so the match goes by username
    // and not by pointer; both copies then show the same flags.
    for (const auto& stored : settings->users) {
      if (stored->username == user->username && stored->client) apply(*stored->client);
    }
    co_await save(settings);
  }
  onAuthenticatedUser_.add(user);
}

Future<void> AuthenticationService::changeClientGroup(
    std::shared_ptr<User> profile, bool cancelContract,
    std::optional<std::string> targetClientGroupId, std::optional<std::string> hint) {
  requireSession(profile);
  Json kwargs = Json::object();
  kwargs["cancelContractOnClientGroupUpgrade"] = cancelContract;
  // Both optional values are sent in any case, as JSON null when absent, unlike the language of
  // the mail procedures below, which is left out when empty.
  kwargs["upgradeToClientGroupId"] = targetClientGroupId ? Json(*targetClientGroupId) : Json();
  kwargs["upgradeClientGroupHint"] = hint ? Json(*hint) : Json();
  co_await profile->session->call(procedureSetUpgradeClientGroup(), nullptr, kwargs);
}

// Folds every outcome into one bool: a missing bridge, a thrown error, a reply that is no object
// and a missing "success" all give false, so callers need no error handling.
Future<bool> AuthenticationService::callPublicForSuccess(Tenant tenant, std::string procedure,
                                                         Json kwargs) {
  try {
    if (!publicCall) co_return false;
    Json result = co_await publicCall(environmentFor(tenant), procedure, kwargs);
    // Compares with the JSON boolean itself: a reply of {"success": "true"} or {"success": 1}
    // counts as failure.
    co_return result.is_object() && result.value("success", Json(false)) == Json(true);
  } catch (...) {
  }
  co_return false;
}

Future<bool> AuthenticationService::sendPasswordForgottenMail(std::string customerNumber,
                                                              Tenant tenant,
                                                              std::string languageCode) {
  Json kwargs = Json::object();
  kwargs["number"] = customerNumber;
  if (!languageCode.empty()) kwargs["language"] = languageCode;
  return callPublicForSuccess(tenant, "public.send.password.forgotten", kwargs);
}

Future<bool> AuthenticationService::sendCustomerNumberForgottenMail(std::string email,
                                                                    Tenant tenant,
                                                                    std::string languageCode) {
  Json kwargs = Json::object();
  kwargs["email"] = email;
  if (!languageCode.empty()) kwargs["language"] = languageCode;
  return callPublicForSuccess(tenant, "public.send.customer.number.forgotten", kwargs);
}

// A missing bridge, an unreadable app version or a failed call ends in the default status instead
// of an exception, so a caller can await this without a try block.
Future<CheckVersionStatus> AuthenticationService::checkVersion(Tenant tenant) {
  try {
    if (!publicCall) co_return CheckVersionStatus{};
    Environment environment = environmentFor(tenant);
    Json kwargs = Json::object();
    kwargs["identifier"] = environment.clientId;
    kwargs["version"] = co_await UtilService::appVersionShort();
    Json result = co_await publicCall(environment, "public.check.endpoint", kwargs);
    co_return CheckVersionStatus::fromRequestMap(result);
  } catch (...) {
  }
  co_return CheckVersionStatus{};
}

}  // namespace mensalo
