#include "src/screens/login/access_recovery_route_screen.h"

namespace mensalo {

AccessRecoveryRouteScreen::AccessRecoveryRouteScreen(std::string returnPath)
    : Screen("screen_forgot_credentials"), returnPath(std::move(returnPath)) {}

}  // namespace mensalo
