#pragma once

namespace mensalo {

class AuthenticationService;

// The registration of new customers; its work is added with the registration screens.
class RegistrationService {
 public:
  static RegistrationService& instance();

  AuthenticationService& authenticationService() const { return authenticationService_; }

 protected:
  explicit RegistrationService(AuthenticationService& authenticationService)
      : authenticationService_(authenticationService) {}

 private:
  AuthenticationService& authenticationService_;
};

}  // namespace mensalo
