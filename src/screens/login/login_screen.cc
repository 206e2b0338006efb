#include "src/screens/login/login_screen.h"

namespace mensalo {

LoginScreen::LoginScreen(bool openAccessRecovery)
    : Screen("screen_login"), openAccessRecovery(openAccessRecovery) {}

}  // namespace mensalo
