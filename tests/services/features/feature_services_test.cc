/*
 * Compares addresses to check that the registration service singleton hands out the one shared
 * authentication service, not another instance.
 */
#include <gtest/gtest.h>

#include "src/services/authentication_service.h"
#include "src/services/registration_service.h"

namespace mensalo {
namespace {

TEST(FeatureServices, RegistrationServiceHoldsTheAuthenticationService) {
  EXPECT_EQ(&RegistrationService::instance().authenticationService(),
            &AuthenticationService::instance());
}

}  // namespace
}  // namespace mensalo
