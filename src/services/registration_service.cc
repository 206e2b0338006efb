#include "src/services/registration_service.h"

#include "src/services/authentication_service.h"

namespace mensalo {

RegistrationService& RegistrationService::instance() {
  static auto* service = new RegistrationService(AuthenticationService::instance());
  return *service;
}

}  // namespace mensalo
