/*
 * Carries out a tap on a drawer entry: it opens the change-contract dialog, signs the user out or
 * moves the router to the entry's page. The entry is either given by the caller or looked up by
 * its position in the list. The dialog and the logout suspend the coroutine, and once the logout
 * resumes, the context widget is reached only through the watch.
 */
#include <gtkmm/widget.h>

#include "mensalo/router/router.h"
#include "src/provider/service_provider.h"
#include "src/screens/account/change_contract_dialog.h"
#include "src/screens/shell/app_drawer.h"
#include "src/screens/shell/app_scaffold.h"
#include "src/services/authentication_service.h"
#include "src/services/router_service.h"
#include "src/services/widget_watch.h"

namespace mensalo {
namespace {

void closeDrawerAround(Gtk::Widget& context) {
  if (DrawerFrame* frame = DrawerFrame::of(context)) frame->closeEndDrawer();
}

}  // namespace

Future<void> RouterService::onNavigationEntryTaped(AuthenticationService& authenticationService,
                                                   const std::string& basePath,
                                                   Gtk::Widget& context,
                                                   const std::vector<Navigation>& mainEntries,
                                                   std::size_t index,
                                                   std::optional<Navigation> entry) {
  const bool showsChangeContract =
      authenticationService.changeContract &&
      authenticationService.changeContract->showChangeDialogInOrderSystem;
  if (!entry) {
    if (showsChangeContract && index == 0) {
      closeDrawerAround(context);
      co_await ChangeContractDialog::show(context);
      co_return;
    }
    // The change-contract row takes index 0, so index 1 then means mainEntries[0]. Index 0 has
    // already returned above, so the subtraction cannot wrap.
    const std::size_t position = showsChangeContract ? index - 1 : index;
    // A position past the list (a list that shrank since the tap) reaches no entry.
    if (position >= mainEntries.size()) co_return;
    entry = mainEntries[position];
  }

  Router* router = Router::of(context);
  const std::string pattern = router != nullptr ? router->state().fullPath : std::string();
  // Made before the logout suspends, because the context widget may have left the screen by the
  // time it resumes.
  auto watch = WidgetWatch::make(context);

  if (*entry == Navigation::logout) {
    std::shared_ptr<Settings> settings;
    if (ServiceProvider::maybeOf(context) != nullptr)
      settings = ServiceProvider::settingsOf(context);
    // The service's own settings are the fallback when there is no provider or it has none.
    if (!settings) settings = authenticationService.settings;
    co_await authenticationService.logout(settings);
    if (!watch->onScreen()) co_return;
    if (Router* after = Router::of(*watch->get())) after->go("/login");
    co_return;
  }

  const std::string target = AppDrawer::destinationPath(*entry, basePath);
  // A tap on the page already shown ends here, before the drawer is closed.
  if (target == pattern || router == nullptr) co_return;
  closeDrawerAround(context);
  // The login screen's drawer lays signed-out pages over the login screen, so back returns to it.
  if (basePath == "/logout" && pattern == "/login") {
    router->push(target);
  } else {
    router->go(target);
  }
}

}  // namespace mensalo
