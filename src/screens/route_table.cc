/*
 * Builds the router's configuration: the redirect rule, a few routes outside any shell, and two
 * shells, one for the signed-out pages and one for the signed-in pages. A route's builder receives
 * only the location, so simple screens are made from fixed arguments or from path, query and extra
 * data. Screens that need the tenant or a service from the provider are wrapped in ProvidedPage,
 * which delays their creation until it is attached. Several lambdas keep a reference to the
 * RouterService, so it must outlive the configuration and the pages built from it.
 */
#include "src/screens/route_table.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "src/config/tenant_config.h"
#include "src/extensions/text.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/company_data.h"
#include "src/models/invoice.h"
#include "src/models/school.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/account/customer_data_screen.h"
#include "src/screens/calendar/calendar_screen.h"
#include "src/screens/cart/cart_screen.h"
#include "src/screens/contact/contact_screen.h"
#include "src/screens/feedback/feedback_chat_screen.h"
#include "src/screens/feedback/feedback_screen.h"
#include "src/screens/help/help_screen.h"
#include "src/screens/home/dashboard_entry_point_screen.h"
#include "src/screens/invoices/invoice_screen.h"
#include "src/screens/invoices/invoice_viewer_screen.h"
#include "src/screens/legal/imprint_screen.h"
#include "src/screens/legal/legal_screen.h"
#include "src/screens/login/access_recovery_route_screen.h"
#include "src/screens/login/login_screen.h"
#include "src/screens/news/news_screen.h"
#include "src/screens/profiles/profiles_edit_screen.h"
#include "src/screens/profiles/profiles_screen.h"
#include "src/screens/registration/registration_client_group_search_screen.h"
#include "src/screens/registration/registration_school_search_screen.h"
#include "src/screens/registration/registration_screen.h"
#include "src/screens/screen.h"
#include "src/screens/settings/setting_language_screen.h"
#include "src/screens/settings/settings_screen.h"
#include "src/screens/shell/login_shell_screen.h"
#include "src/screens/shell/logout_shell_screen.h"
#include "src/services/authentication_service.h"
#include "src/services/feedback_service.h"
#include "src/services/invoice_service.h"
#include "src/services/router_service.h"

namespace mensalo {

namespace {

// Builds the screen with the provider above the page and the page as the place it sits.
using PageFactory =
    std::function<std::unique_ptr<Gtk::Widget>(ServiceProvider&, Gtk::Widget& context)>;

// A page whose screen needs what the provider above it holds (the tenant, the services): it
// builds that screen once it sits below the provider.
class ProvidedPage : public Screen {
 public:
  // Only stores the factory. The page stays empty until onAttached() runs, because no provider is
  // known before that.
  ProvidedPage(std::string key, PageFactory factory)
      : Screen(std::move(key)), factory_(std::move(factory)) {}

 protected:
  // The factory serves a single call. Clearing it afterwards releases what it captured, such as a
  // copied location or company data, so this must not run a second time.
  void onAttached(ServiceProvider& provider) override {
    // The page passes itself as the context, so that lookups made by the factory, such as the one
    // for the translations, start from a widget that is already in place.
    std::unique_ptr<Gtk::Widget> page = factory_(provider, *this);
    factory_ = nullptr;
    if (!page) return;
    // Ownership goes from the unique_ptr to the container here; releasing the pointer without
    // packing the widget would leak it.
    Gtk::Widget* shown = Gtk::manage(page.release());
    pack_start(*shown, true, true);
    shown->show();
  }

 private:
  PageFactory factory_;
};

// "/": the entry point for the followed user's role, built again when the role changes.
class HomePage : public Gtk::Box {
 public:
  // Shows the role known at this moment first and only then listens for changes, so the page has
  // content without waiting for a signal.
  explicit HomePage(RouterService& service)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), service_(service) {
    rebuild();
    // The page is trackable, so the connection ends with it.
    service_.signalChanged().connect(sigc::mem_fun(*this, &HomePage::onChanged));
  }

 private:
  void onChanged() {
    // Only a role of another kind changes what the page shows; the entry point keeps its screen
    // and that screen's state otherwise.
    if (entry_) {
      entry_->setRole(service_.lastRole);
      return;
    }
    rebuild();
  }

  // Reads lastRole from the service at the time of the call. The child must be shown explicitly,
  // as GTK 3 widgets start out hidden.
  void rebuild() {
    entry_ = std::make_unique<DashboardEntryPointScreen>(service_.lastRole);
    pack_start(*entry_, true, true);
    entry_->show();
  }

  RouterService& service_;
  // Owned by this member and not managed by the box: it is destroyed before the Gtk::Box base,
  // which removes it from the container in time.
  std::unique_ptr<DashboardEntryPointScreen> entry_;
};

// Makes a builder that ignores the location and creates a new T on each call. The arguments are
// taken and captured by value because the builder runs long after this function has returned:
// page<ProfilesScreen>(false) yields ProfilesScreen(false) every time.
template <typename T, typename... Args>
PageBuilder page(Args... args) {
  return [args...](const LocationState&) { return std::make_unique<T>(args...); };
}

// A parameter that is absent and one that is empty look the same to the caller.
std::string pathParameterOrEmpty(const LocationState& state, const std::string& name) {
  return state.pathParameter(name).value_or(std::string());
}

// A whole number in decimal digits with an optional sign; none for anything else.
std::optional<std::int64_t> wholeNumber(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view digits = *text;
  // std::from_chars accepts a leading minus but no plus, so the plus is removed by hand. A minus
  // right after it is refused, or "+-5" would be read as -5.
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '-') return std::nullopt;
  }
  std::int64_t value = 0;
  auto [next, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text has to be consumed: "+42" gives 42 and "-3" gives -3, while "12a" stops at the
  // letter and gives none. Empty text, a leading space and a number too large for 64 bits give
  // none as well.
  if (digits.empty() || error != std::errc() || next != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return value;
}

// The school's identifier when a school was handed along, else empty text.
std::string schoolIdOf(const LocationState& state) {
  // The pointer form of any_cast returns null when extra is empty or holds another type, where the
  // reference form would throw. Only an exact School matches.
  if (const School* school = std::any_cast<School>(&state.extra)) {
    return school->id.value_or(std::string());
  }
  return {};
}

// The pages that both areas have with the same arguments.
PageBuilder profilesEditPage(bool loggedIn) {
  // The flag is fixed when the route table is built, while the username is read from each
  // location.
  return [loggedIn](const LocationState& state) {
    return std::make_unique<ProfilesEditScreen>(pathParameterOrEmpty(state, "username"), loggedIn);
  };
}

// Opened without a School in extra, for example straight from its path, the screen is given an
// empty school identifier.
PageBuilder clientGroupSearchPage() {
  return [](const LocationState& state) {
    return std::make_unique<RegistrationClientGroupSearchScreen>(schoolIdOf(state));
  };
}

// Returns a copy of the data as it is now, so a page holding the result does not notice a later
// change of user.
std::optional<CompanyData> currentCompanyData(RouterService& service) {
  const auto& user = service.authenticationService().currentUser;
  if (!user) return std::nullopt;
  return user->companyData;
}

std::unique_ptr<Gtk::Widget> accessibilityPage() {
  return std::make_unique<ProvidedPage>(
      "screen_accessibility", [](ServiceProvider& provider, Gtk::Widget& context) {
        const TenantConfig& tenant = TenantConfig::of(provider.tenant);
        // The tenant's own statement wins, and the general one is used only when the tenant's is
        // empty.
        const std::string& html = tenant.legal.accessibilityHtml.empty()
                                      ? accessibilityStatementHtml()
                                      : tenant.legal.accessibilityHtml;
        std::optional<std::string> title, emptyMessage;
        // Without translations both texts stay unset, and the screen is built all the same.
        if (auto texts = AppLocalizations::of(context)) {
          title = texts->navigation_drawer_label_accessibility();
          emptyMessage = texts->screen_accessibility_empty_message();
        }
        return std::make_unique<LegalScreen>(html, title, emptyMessage, "screen_accessibility");
      });
}

// The invoice handed along, else the cached one of that identifier, else a credit note that
// carries only the identifier (the viewer fetches its document by it).
Invoice invoiceFor(const LocationState& state, InvoiceService& invoices) {
  // An invoice in extra is taken as it is; the identifier in the path is then not compared with
  // it, nor is the cache asked.
  if (const Invoice* given = std::any_cast<Invoice>(&state.extra)) return *given;
  std::string id = pathParameterOrEmpty(state, "invoiceId");
  if (auto cached = invoices.getCachedInvoice(id)) return *cached;
  // Opening /login/invoicing/42 with nothing handed along and nothing cached ends here, with an
  // invoice whose id is "42".
  Invoice stub;
  stub.id = id;
  stub.type = "credit";
  return stub;
}

// Holds most of the signed-out shell's pages; appRouterConfig() appends accessibility and
// settings. Screens shared with the signed-in area take a flag where they differ, which is false
// here.
std::vector<Route> signedOutPages() {
  return {
      Route{"/logout/profiles", "screen_profiles", page<ProfilesScreen>(false), {}},
      Route{"/logout/profiles/:username", "screen_profiles", profilesEditPage(false), {}},
      Route{"/logout/registration", "screen_registration", page<RegistrationScreen>(), {}},
      Route{"/logout/registration/school",
            "screen_registration_school_search",
            page<RegistrationSchoolSearchScreen>(),
            {}},
      Route{"/logout/registration/client_group",
            "screen_client_group_search",
            clientGroupSearchPage(),
            {}},
      Route{"/logout/contact",
            "screen_contact",
            [](const LocationState&) {
              return std::make_unique<ProvidedPage>(
                  "screen_contact", [](ServiceProvider& provider, Gtk::Widget&) {
                    // There is no user whose company could be shown, so the screen gets only the
                    // tenant's configuration.
                    return ContactScreen::fromCompanyData(std::nullopt,
                                                          TenantConfig::of(provider.tenant));
                  });
            },
            {}},
      Route{"/logout/help", "screen_help", page<HelpScreen>(), {}},
      Route{"/logout/imprint",
            "screen_imprint",
            [](const LocationState&) { return std::make_unique<ImprintScreen>(); },
            {}},
      Route{"/logout/privacy",
            "screen_privacy",
            [](const LocationState&) { return std::make_unique<LegalScreen>(); },
            {}},
  };
}

}  // namespace

// Called with the service that the redirect and several pages will consult later. The lambdas
// capture it by reference, so they see its state at the time of navigation, not at the time the
// table is built.
RouterConfig appRouterConfig(RouterService& service) {
  RouterConfig config;
  config.initialLocation = "/";
  config.redirect = [&service](const LocationState& state) { return service.redirect(state); };

  config.routes.push_back(
      Route{"/qr-code-registration", "", {}, [&service](const LocationState&) {
              // This route has no page of its own and only forwards. A status that is not there
              // yet counts as signed out and leads to the registration.
              const auto& status = service.lastAuthenticationStatus;
              bool signedIn = status && status->loginState == LoginState::loggedIn;
              return std::optional<std::string>(signedIn ? "/" : "/logout/registration");
            }});
  // Placed outside the shells, so LogoutShellScreen does not surround it. The signed-in
  // counterpart, /login/forgot_credentials, sits inside its shell and uses another screen.
  config.routes.push_back(Route{
      "/logout/forgot_credentials", "screen_forgot_credentials", page<LoginScreen>(true), {}});

  ShellRoute signedOut;
  // Go by the paths and not by the key: this shell holds the /logout pages, and the one with the
  // key screen_logout_shell holds the signed-in pages.
  signedOut.key = "screen_login_shell";
  signedOut.navigatorLabel = RouterService::kLogoutShellNavigatorKey;
  signedOut.builder = [](Gtk::Widget& navigator, const LocationState&) {
    return std::make_unique<LogoutShellScreen>(navigator);
  };
  signedOut.routes = signedOutPages();
  signedOut.routes.push_back(Route{"/logout/accessibility",
                                   "screen_accessibility",
                                   [](const LocationState&) { return accessibilityPage(); },
                                   {}});
  signedOut.routes.push_back(
      Route{"/logout/settings", "screen_settings", page<SettingsScreen>(false), {}});
  signedOut.routes.push_back(Route{
      "/logout/settings/language", "screen_settings_language", page<SettingLanguageScreen>(), {}});
  // The shell is moved, so its pages must all have been added before this point.
  config.routes.push_back(std::move(signedOut));

  ShellRoute signedIn;
  signedIn.key = "screen_logout_shell";
  signedIn.navigatorLabel = RouterService::kLoginShellNavigatorKey;
  // Unlike the signed-out shell, this one is also given the location it is built for.
  signedIn.builder = [](Gtk::Widget& navigator, const LocationState& state) {
    return std::make_unique<LoginShellScreen>(navigator, state);
  };
  // The home page "/" belongs to this shell although its path lacks the /login prefix. It is also
  // the initial location, so a start without a redirect lands here.
  signedIn.routes = {
      Route{"/login/forgot_credentials",
            "screen_forgot_credentials",
            page<AccessRecoveryRouteScreen>(std::string("/")),
            {}},
      Route{"/",
            "screen_dashboard_entry_point",
            [&service](const LocationState&) { return std::make_unique<HomePage>(service); },
            {}},
      Route{"/login/calendar", "screen_calendar", page<CalendarScreen>(), {}},
      Route{"/login/cart", "screen_cart", page<CartScreen>(), {}},
      Route{"/login/profiles", "screen_profiles", page<ProfilesScreen>(true), {}},
      Route{"/login/registration", "screen_registration", page<RegistrationScreen>(), {}},
      Route{"/login/registration/school",
            "screen_registration_school_search",
            page<RegistrationSchoolSearchScreen>(),
            {}},
      Route{"/login/registration/client_group",
            "screen_client_group_search",
            clientGroupSearchPage(),
            {}},
      Route{"/login/profiles/:username", "screen_profiles", profilesEditPage(true), {}},
      Route{"/login/news",
            "screen_news",
            [](const LocationState& state) {
              // newsId is passed on as it came, while newsIndex must be a whole number: "3" gives
              // 3 and "abc" gives none, so a malformed link still opens the page.
              return std::make_unique<NewsScreen>(state.queryParameter("newsId"),
                                                  wholeNumber(state.queryParameter("newsIndex")));
            },
            {}},
      Route{"/login/help", "screen_help", page<HelpScreen>(), {}},
      Route{"/login/feedback", "screen_feedback", page<FeedbackScreen>(), {}},
      Route{"/login/feedback/:id",
            "screen_feedback_chat",
            [&service](const LocationState& state) {
              // The feedback is looked up while the page is being built, and the screen receives
              // the result instead of the identifier.
              return std::make_unique<FeedbackChatScreen>(
                  service.feedbackService().getFeedback(pathParameterOrEmpty(state, "id")));
            },
            {}},
      Route{"/login/invoicing", "screen_invoice", page<InvoiceScreen>(), {}},
      Route{"/login/invoicing/:invoiceId",
            "screen_invoice_viewer",
            [](const LocationState& state) {
              // The location is captured by copy because the factory runs only on attachment,
              // after this builder has returned and its reference may no longer be valid.
              return std::make_unique<ProvidedPage>(
                  "screen_invoice_viewer", [state](ServiceProvider& provider, Gtk::Widget&) {
                    InvoiceService& invoices = provider.service<InvoiceService>();
                    return std::make_unique<InvoiceViewerScreen>(invoiceFor(state, invoices));
                  });
            },
            {}},
      Route{"/login/customer_data", "screen_customer_date", page<CustomerDataScreen>(), {}},
      Route{"/login/contact",
            "screen_contact",
            [&service](const LocationState&) {
              // The two sources are read at different times: the company data is copied now, from
              // the current user, and the tenant is taken from the provider once the page is
              // attached.
              return std::make_unique<ProvidedPage>(
                  "screen_contact", [companyData = currentCompanyData(service)](
                                        ServiceProvider& provider, Gtk::Widget&) {
                    return ContactScreen::fromCompanyData(companyData,
                                                          TenantConfig::of(provider.tenant));
                  });
            },
            {}},
      Route{"/login/privacy",
            "screen_privacy",
            [&service](const LocationState&) {
              // A company without its own privacy text shows the tenant's.
              std::optional<std::string> html;
              // With nobody signed in, or with a blank text, html stays unset, which is the same
              // as the signed-out privacy page passing no text.
              if (auto companyData = currentCompanyData(service);
                  companyData && !isBlank(companyData->privacyAppHtml))
                html = companyData->privacyAppHtml;
              return std::make_unique<LegalScreen>(html);
            },
            {}},
      Route{"/login/accessibility",
            "screen_accessibility",
            [](const LocationState&) { return accessibilityPage(); },
            {}},
      Route{"/login/imprint",
            "screen_imprint",
            [&service](const LocationState&) {
              // As on the contact page, the company data is copied when the page is built and the
              // tenant follows on attachment. The signed-out imprint needs neither and is created
              // directly.
              return std::make_unique<ProvidedPage>(
                  "screen_imprint", [companyData = currentCompanyData(service)](
                                        ServiceProvider& provider, Gtk::Widget&) {
                    return ImprintScreen::fromCompanyData(companyData,
                                                          TenantConfig::of(provider.tenant));
                  });
            },
            {}},
      Route{"/login/settings", "screen_settings", page<SettingsScreen>(true), {}},
      Route{"/login/settings/language",
            "screen_settings_language",
            page<SettingLanguageScreen>(),
            {}},
  };
  config.routes.push_back(std::move(signedIn));

  // Both paths show the same screen with the same argument, outside the shells; they differ only
  // in path and key.
  config.routes.push_back(Route{"/login", "screen_login", page<LoginScreen>(false), {}});
  config.routes.push_back(Route{"/logout", "screen_logout", page<LoginScreen>(false), {}});
  config.routes.push_back(Route{"/404", "todo", {}, {}});
  return config;
}

}  // namespace mensalo
