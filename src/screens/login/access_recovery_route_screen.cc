/*
 * Posts the login dialog in its recovery form to the scheduler once attached, then routes to the
 * return path when the dialog's future completes.
 */
#include "src/screens/login/access_recovery_route_screen.h"

#include "mensalo/async/scheduler.h"
#include "mensalo/router/router.h"
#include "src/screens/login/login_dialog.h"

namespace mensalo {

AccessRecoveryRouteScreen::AccessRecoveryRouteScreen(std::string returnPath)
    : Screen("screen_forgot_credentials"), returnPath_(std::move(returnPath)) {}

void AccessRecoveryRouteScreen::onAttached(ServiceProvider&) {
  // Attaching again must not open a second dialog.
  if (dialogScheduled_) return;
  dialogScheduled_ = true;
  std::weak_ptr<bool> alive = aliveToken();
  Scheduler::current().post([this, alive] {
    // Both callbacks run later, so each checks that the screen still lives and is mounted before
    // using this.
    if (alive.expired() || !mounted()) return;
    LoginDialog::authenticateUserDialog(*this, true)
        .then([this, alive](const Future<std::shared_ptr<User>>&) {
          // However the dialog ended, the page has nothing more to show.
          if (alive.expired() || !mounted()) return;
          if (Router* router = Router::of(*this)) router->go(returnPath_);
        });
  });
}

}  // namespace mensalo
