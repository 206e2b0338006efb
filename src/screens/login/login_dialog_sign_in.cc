#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/settings.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/login/login_context_handle.h"
#include "src/screens/login/login_dialog.h"
#include "src/screens/login/login_dialog_parts.h"
#include "src/services/authentication_service.h"
#include "src/services/error_text.h"
#include "src/services/util_service.h"
#include "src/widgets/alert_panel.h"
#include "src/widgets/dialog_host.h"
#include "src/widgets/focus_mark.h"

// The sign-ins the login dialog starts: the dialog's own, which comes back after a failure, and
// the one of a remembered profile, which reports its failure in an alert.
namespace mensalo {
namespace {

constexpr char32_t kIconAlert = icons::kError;

// What a failed sign-in's status tells; passed the screen it is shown at while that is there.
using FailureHandler = std::function<void(Gtk::Widget& shown, bool wrongCredentials)>;

// The alert of a failed sign-in: title, centred text and one centred OK button.
Future<void> showSignInAlert(Gtk::Widget& context, bool wrongCredentials) {
  auto catalogue = AppLocalizations::of(context);
  std::string title, message, button;
  if (catalogue) {
    title = wrongCredentials ? catalogue->screen_login_dialog_error_user_password_title()
                             : catalogue->screen_login_dialog_error_server_issues_title();
    message = wrongCredentials ? catalogue->screen_login_dialog_error_user_password_text()
                               : catalogue->screen_login_dialog_error_server_issues_text();
    button = wrongCredentials ? catalogue->screen_login_dialog_error_user_password_button()
                              : catalogue->screen_login_dialog_error_server_issues_button();
  }
  auto alert = std::make_unique<AlertPanel>(kIconAlert, false, title, message, button);
  alert->set_name(wrongCredentials ? "login_dialog_wrong_credentials_alert"
                                   : "login_dialog_server_alert");
  if (auto* text = dynamic_cast<Gtk::Label*>(findNamedChild(*alert, "alert_dialog_message"))) {
    text->set_justify(Gtk::JUSTIFY_CENTER);
    text->set_xalign(0.5);
  }
  if (Gtk::Widget* ok = findNamedChild(*alert, "alert_dialog_ok"))
    ok->set_halign(Gtk::ALIGN_CENTER);
  co_await UtilService::openDialog(context, std::move(alert));
}

// The alert's text, as the dialog that comes back shows it.
std::string failureText(const AppLocalizations* catalogue, bool wrongCredentials) {
  if (catalogue == nullptr) return {};
  return wrongCredentials ? catalogue->screen_login_dialog_error_user_password_text()
                          : catalogue->screen_login_dialog_error_server_issues_text();
}

Gtk::Widget* windowOf(Gtk::Widget& widget) {
  Gtk::Widget* top = widget.get_toplevel();
  return top != nullptr && top->get_is_toplevel() ? top : nullptr;
}

// The window's page below its dialog layer, when that is not the context itself: a failure is
// shown there when the page it was started from has left meanwhile (a profile's page leaves as
// soon as its sign-in begins), rather than nowhere.
std::shared_ptr<ContextHandle> windowPageOf(Gtk::Widget& context) {
  DialogHost* host = DialogHost::of(context);
  Gtk::Widget* page = host != nullptr ? host->get_child() : nullptr;
  if (page == nullptr || page == &context) return nullptr;
  return std::make_shared<ContextHandle>(*page);
}

// Where a failure is shown: the context while it is there, else the window's page.
Gtk::Widget* shownAt(ContextHandle& context, const std::shared_ptr<ContextHandle>& windowPage) {
  if (Gtk::Widget* shown = context.attached()) return shown;
  return windowPage ? windowPage->attached() : nullptr;
}

// Connects the profile when needed and signs it in; the first status that ends the sign-in with
// an error goes to onFailure. Completes when the sign-in has been started.
Future<void> startSignIn(Gtk::Widget& context, std::shared_ptr<User> user,
                         FailureHandler onFailure) {
  auto handle = std::make_shared<ContextHandle>(context);
  std::shared_ptr<ContextHandle> windowPage = windowPageOf(context);
  const ServiceProvider& provider = ServiceProvider::of(context);
  AuthenticationService* auth = provider.authenticationService;
  std::shared_ptr<Settings> settings = provider.settings;
  const Tenant tenant = provider.tenant;
  if (auth == nullptr) throw AuthenticationStateError("no authentication service");
  if (!AuthenticationService::hasConnectedSession(*user)) {
    co_await auth->setupClientConnection(user, tenant, settings);
  }
  // The listener keeps its own subscription until the first status that ends the sign-in. A new
  // profile object with a stored profile's customer number signs in as that stored profile: its
  // statuses are the ones that tell the outcome.
  std::shared_ptr<User> watched = AuthenticationService::signInProfile(settings, user);
  auto subscription = std::make_shared<Subscription>();
  std::weak_ptr<User> weakUser = user;
  std::weak_ptr<User> weakWatched = watched;
  *subscription = watched->onAuthenticationStatusChange().listen(
      [subscription, weakUser, weakWatched, handle, windowPage,
       onFailure = std::move(onFailure)](const AuthenticationStatus& status) {
        if (status.loginState != LoginState::progress) subscription->cancel();
        Gtk::Widget* shown = shownAt(*handle, windowPage);
        if (shown == nullptr || status.loginState != LoginState::loggedOut || !status.error) {
          return;
        }
        bool wrong = ErrorText::kind(status.error) == FailureKind::wrongCredentials;
        if (wrong) {
          for (const auto& weak : {weakUser, weakWatched}) {
            if (auto profile = weak.lock()) {
              profile->password.reset();
              profile->salt.reset();
            }
          }
        }
        onFailure(*shown, wrong);
      });
  if (handle->attached() == nullptr) {
    subscription->cancel();
    co_return;
  }
  try {
    co_await auth->authenticate(user, settings);
  } catch (...) {
    subscription->cancel();
    throw;
  }
}

// Shows the dialog (again, with the draft, after a failure) and signs its answer in. `retried`
// is the new profile of the first try: the tries after it keep signing in that same object, which
// the caller follows. `starter` is the control the first dialog was opened from.
Future<std::shared_ptr<User>> askAndSignIn(std::shared_ptr<ContextHandle> handle, bool recovery,
                                           std::shared_ptr<User> user,
                                           std::shared_ptr<User> retried,
                                           std::optional<LoginDialogDraft> draft,
                                           std::optional<FocusMark> starter) {
  Gtk::Widget* context = handle->attached();
  if (context == nullptr) co_return nullptr;
  const ServiceProvider& provider = ServiceProvider::of(*context);
  auto dialog = std::make_unique<LoginDialog>(
      user, recovery,
      LoginDialogServices{provider.authenticationService, provider.settings, provider.tenant},
      AppLocalizations::of(*context), std::move(draft));
  Future<std::optional<std::shared_ptr<User>>> closed =
      UtilService::showDialogDefault<std::shared_ptr<User>>(*context, std::move(dialog));
  std::optional<std::shared_ptr<User>> answer = co_await closed;
  if (!answer || !*answer) {
    // A dialog that came back returns the focus to where the first one was opened, whatever was
    // built anew there meanwhile.
    if (Gtk::Widget* shown = handle->attached(); shown != nullptr && starter) {
      if (Gtk::Widget* window = windowOf(*shown)) starter->restore(*window);
    }
    co_return nullptr;
  }
  std::shared_ptr<User> profile = user ? user : retried ? retried : *answer;
  LoginDialogDraft typed;
  typed.customerNumber = (*answer)->username.value_or("");
  typed.password = (*answer)->password.value_or("");
  typed.rememberMe = (*answer)->rememberMe.value_or(false);
  if (profile != *answer) {
    if (!user) profile->username = (*answer)->username;
    profile->password = (*answer)->password;
    profile->rememberMe = (*answer)->rememberMe;
    // A new password needs a new key: the next challenge derives it.
    if (profile->password && !profile->password->empty()) profile->salt.reset();
  }
  if (!profile->password) co_return profile;
  Gtk::Widget* shown = handle->attached();
  if (shown == nullptr) co_return profile;
  FailureHandler comeBack = [user, profile, typed, starter](Gtk::Widget& at, bool wrong) {
    LoginDialogDraft next = typed;
    // Refused credentials are typed anew; after any other failure the same ones may be tried.
    if (wrong) next.password.clear();
    next.error = failureText(AppLocalizations::of(at).get(), wrong);
    // Back where the failure is shown: the page the sign-in began on, or the window's page.
    unawaited(askAndSignIn(std::make_shared<ContextHandle>(at), false, user, profile,
                           std::move(next), starter));
  };
  Future<void> started = startSignIn(*shown, profile, std::move(comeBack));
  co_await started;
  co_return profile;
}

}  // namespace

Future<std::shared_ptr<User>> LoginDialog::authenticateUserDialog(Gtk::Widget& context,
                                                                  bool openCustomerDataRecovery,
                                                                  std::shared_ptr<User> user) {
  auto handle = std::make_shared<ContextHandle>(context);
  std::optional<FocusMark> starter;
  if (Gtk::Widget* window = windowOf(context)) starter = FocusMark::ofFocusIn(*window);
  return askAndSignIn(std::move(handle), openCustomerDataRecovery, std::move(user), nullptr,
                      std::nullopt, std::move(starter));
}

Future<void> LoginDialog::authenticateUser(Gtk::Widget& context, std::shared_ptr<User> user) {
  return startSignIn(context, std::move(user), [](Gtk::Widget& shown, bool wrong) {
    unawaited(showSignInAlert(shown, wrong));
  });
}

}  // namespace mensalo
