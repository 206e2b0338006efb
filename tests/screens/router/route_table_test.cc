/*
 * Drives the program's route table through a real router in a GTK window and checks which page
 * each location ends on, which frame surrounds it and which arguments reach its screen. The
 * fixture wires the services into a provider above the router's view. Most checks set the sign-in
 * state, call go(), which navigates and lets pending work finish, and then search the widget tree
 * below the current page. Two tables of PageCase rows, one for signed-out and one for signed-in
 * use, run through expectPages() on a single router, so each row sets its state anew. The last
 * tests use the backend's own sign-in and sign-out and watch the router follow.
 */
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/container.h>
#include <gtkmm/window.h>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/config/tenant_config.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/school.h"
#include "src/provider/service_provider.h"
#include "src/screens/contact/contact_screen.h"
#include "src/screens/feedback/feedback_chat_screen.h"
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
#include "src/screens/route_table.h"
#include "src/screens/settings/settings_screen.h"
#include "src/services/calendar_service.h"
#include "src/services/feedback_service.h"
#include "src/services/invoice_service.h"
#include "src/services/news_service.h"
#include "src/services/platform_service.h"
#include "src/services/push_service.h"
#include "src/services/registration_service.h"
#include "src/services/router_service.h"
#include "src/services/service_modal_service.h"
#include "src/widgets/dialog_host.h"
#include "tests/services/auth/auth_fixture.h"
#include "tests/support/widget_tester.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// A router service of the test's own, so that no process-wide state carries over.
class TestRouterService : public RouterService {
 public:
  // Runs before the destructor of RouterService, so the process-wide default is already null when
  // the base class is taken down and the next test does not inherit it.
  ~TestRouterService() { Router::setDefault(nullptr); }
};

// The first widget at or below root of type T.
template <typename T>
T* find(Gtk::Widget* root) {
  // Lets callers pass page() unchecked: with no page shown the search simply finds nothing.
  if (root == nullptr) return nullptr;
  // The root is tested before its children, so of two nested matches the outer one is returned.
  if (auto* hit = dynamic_cast<T*>(root)) return hit;
  // Only containers are descended into. get_children() leaves out a container's internal children,
  // so a widget that is one of those is not found.
  if (auto* container = dynamic_cast<Gtk::Container*>(root)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (T* hit = find<T>(child)) return hit;
    }
  }
  return nullptr;
}

// The registration and notice services of the test's own, over its authentication service.
class TestRegistrationService : public RegistrationService {
 public:
  explicit TestRegistrationService(AuthenticationService& auth) : RegistrationService(auth) {}
};
class TestServiceModalService : public ServiceModalService {};

// Declared ahead because the two types need each other: a PageCase holds a function that takes the
// fixture, and the fixture takes a list of PageCase.
class RouteTableTest;

// Where a location leads, and what the page was given.
struct PageCase {
  // A constructor instead of plain aggregate filling lets rows leave out the extra. A check given
  // as {} becomes an empty function, which expectPages() skips.
  PageCase(std::string location, std::optional<std::string> role, std::string key,
           std::string frame, std::function<void(RouteTableTest&)> check, std::any extra = {})
      : location(std::move(location)),
        role(std::move(role)),
        key(std::move(key)),
        frame(std::move(frame)),
        check(std::move(check)),
        extra(std::move(extra)) {}
  std::string location;
  std::optional<std::string> role;  // none: nobody signed in
  // The widget name expected of the page that is finally shown. For a redirected location that is
  // the name of the target page, such as "screen_login" for "/login/calendar" when signed out.
  std::string key;
  // Empty for pages that sit in the router's view without a frame, as the login pages do.
  std::string frame;
  std::function<void(RouteTableTest&)> check;
  // Handed along with the navigation, in the way a page passes an object to the next one. A row
  // may hold a type that the page does not expect, to show that it is ignored.
  std::any extra;
};

// The program's router over the in-process backend, shown in a window below a service provider
// and a dialog host, on the virtual clock.
class RouteTableTest : public testing::AuthFixture {
 public:
  // GTK must be ready before the fixture object exists, since its members and constructor already
  // run ahead of SetUp().
  static void SetUpTestSuite() { WidgetTester::initGtk(); }

  // The provider receives plain pointers to members of this fixture and of its base class. They
  // stay valid only as long as the fixture lives, so nothing that uses the provider may outlast
  // it.
  RouteTableTest() {
    routerService.setRouteTable(&appRouterConfig);
    routerService.setServices(&service, &feedback);
    provider->settings = settings;
    provider->tenant = Tenant::orv;
    provider->settingsService = &settingsService;
    provider->authenticationService = &service;
    provider->feedbackService = &feedback;
    provider->invoiceService = &invoices;
    provider->routerService = &routerService;
    provider->calendarService = &calendar;
    provider->newsService = &news;
    provider->pushService = &push;
    provider->registrationService = &registration;
    provider->platformService = &platform;
    provider->serviceModalService = &notices;
  }

  ~RouteTableTest() override {
    // The window goes first, in the destructor body, while the services its pages may refer to are
    // still alive, because members are destroyed only afterwards. It is null if a test never
    // called start().
    if (window) gtk_widget_destroy(GTK_WIDGET(window));
  }

  Router& router() { return routerService.router(); }

  // Goes to each location in turn and checks the page, its frame and its arguments.
  void expectPages(const std::vector<PageCase>& cases);

  // Shows the router's view in a window; its first location is "/".
  void start() {
    auto* host = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
    // The provider sits on the outermost box, above the dialog host and the router's view, and is
    // installed before either is added, so the whole page tree lies below it.
    ServiceProvider::install(*host, provider);
    auto* dialogs = Gtk::manage(new DialogHost());
    dialogs->add(router().view());
    host->pack_start(*dialogs, true, true);
    window = WidgetTester::showInWindow(*host, 1280, 720);
    settle();
  }

  // Work on the virtual clock and work in the GTK main loop can trigger each other. The second
  // round gives a turn to whatever the first pump() put on the clock, so callers can check the
  // page straight away.
  void settle() {
    for (int i = 0; i < 2; ++i) {
      clock.drain();
      WidgetTester::pump();
    }
  }

  void go(const std::string& location, std::any extra = {}) {
    router().go(location, std::move(extra));
    settle();
  }

  // Writes only the two fields that the router's redirect reads. Neither the authentication
  // service nor its currentUser is touched, and the page shown stays until the next go(). Tests
  // that need a user's data have to set service.currentUser themselves.
  void signInAs(const std::string& role) {
    routerService.lastAuthenticationStatus = AuthenticationStatus(LoginState::loggedIn);
    routerService.lastRole = role;
  }

  Gtk::Widget* page() { return router().currentPage(); }

  // The placeholder turns a missing page into a readable mismatch instead of a null access.
  std::string pageKey() { return page() ? page()->get_name() : "<none>"; }

  // The name of the frame around the page, empty when the page sits in the view directly.
  std::string frameKey() {
    // Climbs from the page to the widget directly below the view and names that one, so containers
    // between the page and its frame do not matter. For "/logout/help" the climb ends at the
    // widget named "screen_login_shell".
    Gtk::Widget* view = &router().view();
    Gtk::Widget* top = page();
    while (top && top->get_parent() && top->get_parent() != view)
      top = top->get_parent();
    // Covers a missing page and a page that is itself the child of the view; neither has a frame.
    if (!top || top == page()) return "";
    return top->get_name();
  }

  // Throws rather than returning null because the checks use the result at once. Within
  // expectPages() the exception also ends the loop, so the rows after the failing one are not
  // visited.
  template <typename T>
  T& shown() {
    T* screen = find<T>(page());
    if (!screen) throw std::runtime_error("the page does not hold the screen looked for");
    return *screen;
  }

  // Members are built from top to bottom and destroyed in reverse, so the catalogue exists before
  // the scope that activates it and outlives it. The tests compare against this object instead of
  // literal texts, and so keep working when a wording changes.
  std::shared_ptr<const AppLocalizations> texts = lookupAppLocalizations("de");
  ScopedAppLocalizations catalogue{texts};
  FeedbackService feedback{service};
  InvoiceService invoices{service};
  CalendarService calendar{service};
  NewsService news{service};
  PushService push{service};
  TestRegistrationService registration{service};
  PlatformService platform{settingsService};
  TestServiceModalService notices;
  // Stands after the services whose addresses the constructor gives it, and is therefore destroyed
  // before them.
  TestRouterService routerService;
  std::shared_ptr<ServiceProvider> provider = std::make_shared<ServiceProvider>();
  GtkWindow* window = nullptr;
};

// The words in the frame names run opposite to the paths: pages below "/logout" sit in
// "screen_login_shell", and pages below "/login" sit in "screen_logout_shell". Swapping these two
// constants to match the paths would break the frame checks.
const char* const kSignedOutFrame = "screen_login_shell";
const char* const kSignedInFrame = "screen_logout_shell";

// The rows are visited in this order on one router. Neighbouring rows with the same location but a
// different extra therefore also check that a page receives its new arguments when the path does
// not change.
std::vector<PageCase> signedOutCases() {
  return {
      {"/logout/forgot_credentials", std::nullopt, "screen_forgot_credentials", "",
       [](RouteTableTest& t) { t.shown<LoginScreen>(); }},
      {"/login", std::nullopt, "screen_login", "",
       [](RouteTableTest& t) { t.shown<LoginScreen>(); }},
      {"/logout", std::nullopt, "screen_logout", "",
       [](RouteTableTest& t) { t.shown<LoginScreen>(); }},
      {"/404", std::nullopt, "todo", "", {}},
      {"/logout/profiles", std::nullopt, "screen_profiles", kSignedOutFrame,
       [](RouteTableTest& t) { EXPECT_FALSE(t.shown<ProfilesScreen>().loggedIn); }},
      {"/logout/profiles/4711", std::nullopt, "screen_profiles", kSignedOutFrame,
       [](RouteTableTest& t) { EXPECT_EQ(t.shown<ProfilesEditScreen>().username, "4711"); }},
      {"/logout/registration", std::nullopt, "screen_registration", kSignedOutFrame, {}},
      {"/logout/registration/school",
       std::nullopt,
       "screen_registration_school_search",
       kSignedOutFrame,
       {}},
      {"/logout/registration/client_group", std::nullopt, "screen_client_group_search",
       kSignedOutFrame,
       [](RouteTableTest& t) {
         // The identifier contains a slash and travels in the extra, not in the path, so it
         // arrives whole.
         EXPECT_EQ(t.shown<RegistrationClientGroupSearchScreen>().schoolId, "school/9");
       },
       [] {
         // A lambda called on the spot, since the object needs a field set before it can be
         // wrapped in std::any.
         School school;
         school.id = "school/9";
         return std::any(school);
       }()},
      {"/logout/registration/client_group", std::nullopt, "screen_client_group_search",
       kSignedOutFrame,
       [](RouteTableTest& t) {
         // Here the extra is a plain string instead of a School. It is not taken for an
         // identifier, and the screen starts with an empty one.
         EXPECT_EQ(t.shown<RegistrationClientGroupSearchScreen>().schoolId, "");
       },
       std::any(std::string("school/9"))},
      {"/logout/contact", std::nullopt, "screen_contact", kSignedOutFrame,
       [](RouteTableTest& t) {
         // With nobody signed in there is no company, so the screen is told to use the tenant's
         // service centers and gets no address.
         EXPECT_TRUE(t.shown<ContactScreen>().useTenantServiceCenters);
         EXPECT_FALSE(t.shown<ContactScreen>().address);
       }},
      {"/logout/help", std::nullopt, "screen_help", kSignedOutFrame, {}},
      {"/logout/imprint", std::nullopt, "screen_imprint", kSignedOutFrame,
       [](RouteTableTest& t) { EXPECT_FALSE(t.shown<ImprintScreen>().registerCourt); }},
      {"/logout/privacy", std::nullopt, "screen_privacy", kSignedOutFrame,
       [](RouteTableTest& t) {
         // No value means that the route passed nothing, unlike an empty text. The signed-in
         // privacy row further down expects the company's own HTML in this field.
         EXPECT_FALSE(t.shown<LegalScreen>().html);
         EXPECT_FALSE(t.shown<LegalScreen>().title);
       }},
      {"/logout/accessibility", std::nullopt, "screen_accessibility", kSignedOutFrame,
       [](RouteTableTest& t) {
         auto& legal = t.shown<LegalScreen>();
         // Unlike the privacy page, this route passes its content, title and empty message
         // explicitly, and the signed-in table expects the same statement and title.
         EXPECT_EQ(legal.html, accessibilityStatementHtml());
         EXPECT_EQ(legal.title, t.texts->navigation_drawer_label_accessibility());
         EXPECT_EQ(legal.emptyMessage, t.texts->screen_accessibility_empty_message());
       }},
      {"/logout/settings", std::nullopt, "screen_settings", kSignedOutFrame,
       [](RouteTableTest& t) { EXPECT_FALSE(t.shown<SettingsScreen>().loggedIn); }},
      {"/logout/settings/language", std::nullopt, "screen_settings_language", kSignedOutFrame, {}},
      // Signed out, the signed-in area and the QR code lead to the signed-out pages.
      {"/", std::nullopt, "screen_login", "", {}},
      {"/login/calendar", std::nullopt, "screen_login", "", {}},
      {"/qr-code-registration", std::nullopt, "screen_registration", kSignedOutFrame, {}},
  };
}

// These rows lean on data prepared elsewhere: the feedback "f-7" and the cached "invoice/7" come
// from the test that calls this, the company data from expectPages(). Run without them, the
// feedback, invoice, contact, privacy and imprint rows would not find what they expect.
std::vector<PageCase> signedInCases() {
  // Sets only the two fields that the invoice rows compare.
  auto invoiceOf = [](std::string id, std::string type) {
    Invoice invoice;
    invoice.id = std::move(id);
    invoice.type = std::move(type);
    return invoice;
  };
  return {
      {"/", "user", "screen_dashboard_entry_point", kSignedInFrame,
       [](RouteTableTest& t) {
         EXPECT_EQ(t.shown<DashboardEntryPointScreen>().role(), "user");
         EXPECT_TRUE(WidgetTester::findByName(*t.page(), "screen_dash"));
       }},
      {"/login/forgot_credentials", "user", "screen_forgot_credentials", kSignedInFrame,
       [](RouteTableTest& t) { t.shown<AccessRecoveryRouteScreen>(); }},
      {"/login/calendar", "user", "screen_calendar", kSignedInFrame, {}},
      {"/login/cart", "user", "screen_cart", kSignedInFrame, {}},
      {"/login/profiles", "user", "screen_profiles", kSignedInFrame,
       [](RouteTableTest& t) { EXPECT_TRUE(t.shown<ProfilesScreen>().loggedIn); }},
      {"/login/profiles/4712", "user", "screen_profiles", kSignedInFrame,
       [](RouteTableTest& t) { EXPECT_EQ(t.shown<ProfilesEditScreen>().username, "4712"); }},
      {"/login/registration", "user", "screen_registration", kSignedInFrame, {}},
      {"/login/registration/school",
       "user",
       "screen_registration_school_search",
       kSignedInFrame,
       {}},
      {"/login/registration/client_group", "user", "screen_client_group_search", kSignedInFrame,
       [](RouteTableTest& t) {
         EXPECT_EQ(t.shown<RegistrationClientGroupSearchScreen>().schoolId, "");
       }},
      {"/login/news?newsId=n-1&newsIndex=3", "user", "screen_news", kSignedInFrame,
       [](RouteTableTest& t) {
         // The identifier is passed on as text, while the index is turned into a number.
         EXPECT_EQ(t.shown<NewsScreen>().newsId, "n-1");
         EXPECT_EQ(t.shown<NewsScreen>().newsIndex, 3);
       }},
      {"/login/news", "user", "screen_news", kSignedInFrame,
       [](RouteTableTest& t) {
         // A missing parameter gives no value rather than an empty text or 0. The rows that follow
         // hold an unusable index to the same result: "abc" is no number, "2.5" is no whole
         // number, and a 2.5 cut down to 2 would fail here. 99999999999999999999 is beyond the
         // range of a 64-bit integer. A sign is accepted, so "-2" arrives as -2.
         EXPECT_EQ(t.shown<NewsScreen>().newsId, std::nullopt);
         EXPECT_EQ(t.shown<NewsScreen>().newsIndex, std::nullopt);
       }},
      {"/login/news?newsIndex=abc", "user", "screen_news", kSignedInFrame,
       [](RouteTableTest& t) { EXPECT_EQ(t.shown<NewsScreen>().newsIndex, std::nullopt); }},
      {"/login/news?newsIndex=2.5", "user", "screen_news", kSignedInFrame,
       [](RouteTableTest& t) { EXPECT_EQ(t.shown<NewsScreen>().newsIndex, std::nullopt); }},
      {"/login/news?newsIndex=99999999999999999999", "user", "screen_news", kSignedInFrame,
       [](RouteTableTest& t) { EXPECT_EQ(t.shown<NewsScreen>().newsIndex, std::nullopt); }},
      {"/login/news?newsIndex=-2", "user", "screen_news", kSignedInFrame,
       [](RouteTableTest& t) { EXPECT_EQ(t.shown<NewsScreen>().newsIndex, -2); }},
      {"/login/help", "user", "screen_help", kSignedInFrame, {}},
      {"/login/feedback", "user", "screen_feedback", kSignedInFrame, {}},
      {"/login/feedback/f-7", "user", "screen_feedback_chat", kSignedInFrame,
       [](RouteTableTest& t) {
         // The key in the path selects the entry from the feedback service's list. The sender
         // proves that the stored entry was found and not a new one made with the same key.
         EXPECT_EQ(t.shown<FeedbackChatScreen>().feedback->key, "f-7");
         EXPECT_EQ(t.shown<FeedbackChatScreen>().feedback->sender, "Zu kalt");
       }},
      {"/login/feedback/f-unknown", "user", "screen_feedback_chat", kSignedInFrame,
       [](RouteTableTest& t) {
         // An unknown key still opens the chat, but with a feedback that has no key and a rating
         // of 1; the unknown text from the path is not taken over as its key.
         EXPECT_EQ(t.shown<FeedbackChatScreen>().feedback->key, std::nullopt);
         EXPECT_EQ(t.shown<FeedbackChatScreen>().feedback->rating, 1);
       }},
      {"/login/invoicing", "user", "screen_invoice", kSignedInFrame, {}},
      {"/login/invoicing/42", "user", "screen_invoice_viewer", kSignedInFrame,
       [](RouteTableTest& t) {
         // Nothing cached matches 42, so the viewer gets an invoice that carries the path's
         // identifier and the type "credit".
         EXPECT_EQ(t.shown<InvoiceViewerScreen>().invoice.id, "42");
         EXPECT_EQ(t.shown<InvoiceViewerScreen>().invoice.type, "credit");
       }},
      {"/login/invoicing/7", "user", "screen_invoice_viewer", kSignedInFrame,
       [](RouteTableTest& t) {
         // The path holds only the last part of the identifier: "7" finds the cached "invoice/7".
         // Its type "reminder" differs from the "credit" of the row above, which shows that the
         // cached object was used.
         EXPECT_EQ(t.shown<InvoiceViewerScreen>().invoice.id, "invoice/7");
         EXPECT_EQ(t.shown<InvoiceViewerScreen>().invoice.type, "reminder");
       }},
      {"/login/invoicing/7", "user", "screen_invoice_viewer", kSignedInFrame,
       [](RouteTableTest& t) {
         // An Invoice handed over as the extra wins over both the path and the cache, although "7"
         // would match a cached one. The next row hands over a School instead, which is ignored,
         // and the cached invoice is shown again.
         EXPECT_EQ(t.shown<InvoiceViewerScreen>().invoice.id, "handed/8");
         EXPECT_EQ(t.shown<InvoiceViewerScreen>().invoice.type, "invoice");
       },
       std::any(invoiceOf("handed/8", "invoice"))},
      {"/login/invoicing/7", "user", "screen_invoice_viewer", kSignedInFrame,
       [](RouteTableTest& t) { EXPECT_EQ(t.shown<InvoiceViewerScreen>().invoice.id, "invoice/7"); },
       std::any(School())},
      {"/login/customer_data", "user", "screen_customer_date", kSignedInFrame, {}},
      {"/login/contact", "user", "screen_contact", kSignedInFrame,
       [](RouteTableTest& t) {
         // The exact opposite of the signed-out contact row: the address now comes from the
         // company of the current user.
         EXPECT_FALSE(t.shown<ContactScreen>().useTenantServiceCenters);
         EXPECT_EQ(t.shown<ContactScreen>().address, "Mensa GmbH");
       }},
      {"/login/privacy", "user", "screen_privacy", kSignedInFrame,
       [](RouteTableTest& t) {
         EXPECT_EQ(t.shown<LegalScreen>().html, "<p>Datenschutz der Mensa</p>");
       }},
      {"/login/accessibility", "user", "screen_accessibility", kSignedInFrame,
       [](RouteTableTest& t) {
         EXPECT_EQ(t.shown<LegalScreen>().html, accessibilityStatementHtml());
         EXPECT_EQ(t.shown<LegalScreen>().title, t.texts->navigation_drawer_label_accessibility());
       }},
      {"/login/imprint", "user", "screen_imprint", kSignedInFrame,
       [](RouteTableTest& t) {
         // Read from the company data: its missing parts are the empty text, not the tenant's.
         EXPECT_EQ(t.shown<ImprintScreen>().registerCourt, "");
       }},
      {"/login/settings", "user", "screen_settings", kSignedInFrame,
       [](RouteTableTest& t) { EXPECT_TRUE(t.shown<SettingsScreen>().loggedIn); }},
      {"/login/settings/language", "user", "screen_settings_language", kSignedInFrame, {}},
      // Signed in, the signed-out area and the QR code lead into the signed-in area.
      {"/login", "user", "screen_dashboard_entry_point", kSignedInFrame, {}},
      {"/logout/help?x=1", "user", "screen_help", kSignedInFrame,
       [](RouteTableTest& t) { EXPECT_EQ(t.router().state().location(), "/login/help?x=1"); }},
      {"/logout/profiles", "user", "screen_dashboard_entry_point", kSignedInFrame, {}},
      {"/qr-code-registration", "user", "screen_dashboard_entry_point", kSignedInFrame, {}},
      // Administrators see the management dashboard and none of the customer pages.
      {"/", " Admin ", "screen_dashboard_entry_point", kSignedInFrame,
       [](RouteTableTest& t) {
         // The role is given with blanks and a capital letter, so this also shows that the home
         // page reads roles as leniently as the redirect does.
         EXPECT_TRUE(WidgetTester::findByName(*t.page(), "screen_management_dashboard"));
         EXPECT_FALSE(WidgetTester::findByName(*t.page(), "screen_dash"));
       }},
      {"/login/invoicing/7", "admin", "screen_dashboard_entry_point", kSignedInFrame, {}},
      {"/login/settings", "admin", "screen_settings", kSignedInFrame, {}},
  };
}

// Expects a fresh fixture: it calls start() itself, so anything a row needs from a service must be
// in place before this is called.
void RouteTableTest::expectPages(const std::vector<PageCase>& cases) {
  start();
  EXPECT_EQ(pageKey(), "screen_login") << "nobody is signed in at start";
  auto user = profile(kCustomer, kCustomerPassword);
  CompanyData company;
  company.companyName = "Mensa GmbH";
  company.privacyAppHtml = "<p>Datenschutz der Mensa</p>";
  // Set before the first row because the contact, privacy and imprint pages of signed-in rows take
  // their content from it. All signed-in rows share this one user.
  user->companyData = company;
  for (const PageCase& c : cases) {
    // Adds the location and role to every failure inside the loop, which would otherwise look the
    // same for each row.
    SCOPED_TRACE(c.location + " as " + c.role.value_or("nobody"));
    // Both branches set the complete state, so a row does not depend on the one before it. The
    // router's fields decide on redirects, while currentUser supplies the data for the pages; a
    // signed-in row needs both.
    if (c.role) {
      signInAs(*c.role);
      service.currentUser = user;
    } else {
      routerService.lastAuthenticationStatus.reset();
      routerService.lastRole.reset();
      service.currentUser.reset();
    }
    go(c.location, c.extra);
    // A location that failed to resolve is reported here by its error, ahead of the less telling
    // mismatch of names.
    EXPECT_EQ(router().lastError(), std::nullopt);
    EXPECT_EQ(pageKey(), c.key);
    EXPECT_EQ(frameKey(), c.frame);
    // Calling an empty std::function would throw, so rows without a check stop at the name and the
    // frame.
    if (c.check) c.check(*this);
  }
}

TEST_F(RouteTableTest, EverySignedOutPathShowsItsPageWithTheArgumentsOfTheLocation) {
  expectPages(signedOutCases());
}

TEST_F(RouteTableTest, EverySignedInPathShowsItsPageWithTheArgumentsOfTheLocation) {
  Feedback thread;
  thread.key = "f-7";
  thread.sender = "Zu kalt";
  // Filled before the router starts, so the entry is there by the time its row is reached.
  feedback.feedbackList.push_back(std::make_shared<Feedback>(thread));
  Invoice cached;
  cached.id = "invoice/7";
  cached.type = "reminder";
  // Stored under the calendar year that the invoice list, visited first, sets.
  InvoiceScreen::ensureYearRange(invoices);
  invoices.invoiceCache[invoices.cacheKey()] = {cached};
  expectPages(signedInCases());
}

TEST_F(RouteTableTest, PrivacyOfASignedInPageWithoutUserFallsBackToTheTenantText) {
  start();
  // Only the router learns of this sign-in. The service still has no current user, which is the
  // state that the pages must cope with here.
  signInAs("user");
  go("/login/privacy");
  EXPECT_EQ(pageKey(), "screen_privacy");
  // No value, not an empty text: without a company the route leaves the choice of text to the
  // screen.
  EXPECT_EQ(shown<LegalScreen>().html, std::nullopt);
  go("/login/contact");
  EXPECT_TRUE(shown<ContactScreen>().useTenantServiceCenters);
}

TEST_F(RouteTableTest, PagesShowTheirTitleFromTheCatalogue) {
  start();
  go("/logout/accessibility");
  EXPECT_TRUE(WidgetTester::findByText(*page(), texts->navigation_drawer_label_accessibility()));
  settle();
  // The pictures are written for people to look at; no check in this test reads them back.
  WidgetTester::writePng(GTK_WIDGET(window), "route_table_signed_out_accessibility");
  signInAs("user");
  // The calendar is a screen of its own now: its header stands where a title would.
  go("/login/calendar");
  EXPECT_EQ(pageKey(), "screen_calendar");
  EXPECT_TRUE(WidgetTester::findByName(*page(), "calendar_date_area"));
  settle();
  WidgetTester::writePng(GTK_WIDGET(window), "route_table_signed_in_calendar");
}

// Builds the two screens directly, without router or provider. The last two rows show that the
// switches are independent: with a company given, alwaysUseTenantContact takes only the contact
// page back to the tenant, and sections of the tenant's own do the same only for the imprint.
TEST(ContactAndImprintTest, SignedInPagesUseTheCompanyUnlessTheTenantKeepsItsOwn) {
  // This test does not use the fixture, so it cannot rely on SetUpTestSuite() having prepared GTK.
  WidgetTester::initGtk();
  CompanyData company;
  company.companyName = "Mensa GmbH";
  struct Case {
    bool withCompany;
    bool alwaysUseTenantContact;
    bool tenantImprintSections;
    bool contactShowsCompany;
    bool imprintShowsCompany;
  } cases[] = {
      {true, false, false, true, true},
      {false, false, false, false, false},
      {true, true, false, false, true},
      {true, false, true, true, false},
  };
  for (const Case& c : cases) {
    TenantConfig tenant = TenantConfig::of(Tenant::orv);
    tenant.company.alwaysUseTenantContact = c.alwaysUseTenantContact;
    // Whatever sections the tenant brings along are removed first, so the row alone decides
    // whether there are any. A single one is enough to make the tenant's imprint win.
    tenant.imprint.sections.clear();
    if (c.tenantImprintSections) tenant.imprint.sections.emplace_back().title = "Betrieb";
    std::optional<CompanyData> given;
    if (c.withCompany) given = company;
    auto contact = ContactScreen::fromCompanyData(given, tenant);
    EXPECT_EQ(contact->address.has_value(), c.contactShowsCompany);
    // Address and service centers exclude each other, so one expected flag settles both.
    EXPECT_EQ(contact->useTenantServiceCenters, !c.contactShowsCompany);
    auto imprint = ImprintScreen::fromCompanyData(given, tenant);
    // The company's register entry is read (empty here); the tenant's imprint reads none.
    EXPECT_EQ(imprint->registerCourt.has_value(), c.imprintShowsCompany);
  }
}

// The router follows the real sign-in of the in-process backend.
TEST_F(RouteTableTest, FollowsSignInRoleChangeAndSignOut) {
  // Unlike the table tests, this one does not use signInAs(): every change reaches the router
  // through the authentication service or the user's status.
  start();
  int notifications = 0;
  // Connected after start(), so signals from the first page are not counted.
  routerService.signalChanged().connect([&notifications] { ++notifications; });
  ASSERT_EQ(pageKey(), "screen_login");

  auto user = signedInCustomer();
  settle();
  EXPECT_EQ(service.currentUser, user);
  EXPECT_EQ(routerService.lastUser, user);
  EXPECT_EQ(routerService.lastRole, "user");
  ASSERT_TRUE(routerService.lastAuthenticationStatus);
  EXPECT_EQ(routerService.lastAuthenticationStatus->loginState, LoginState::loggedIn);
  // The login page was showing when the sign-in completed, and a signed-in user is moved from
  // there to "/" without a call to go().
  EXPECT_EQ(router().state().location(), "/");
  EXPECT_EQ(frameKey(), kSignedInFrame);
  EXPECT_TRUE(WidgetTester::findByName(*page(), "screen_dash"));
  // A sign-in may pass through several states, so only the fact that listeners were told is
  // checked, not how often.
  EXPECT_GT(notifications, 0);
  WidgetTester::writePng(GTK_WIDGET(window), "route_table_signed_in_home");

  // The role changes while the status stays: one notification, and the home page follows
  // without a new navigation.
  Gtk::Widget* home = page();
  notifications = 0;
  // Changed before the status is added, because adding the status is what makes the router look at
  // the user again. The status itself equals the last one, so the role is the only difference.
  user->role = "admin";
  user->addAuthenticationStatus(AuthenticationStatus(LoginState::loggedIn));
  settle();
  EXPECT_EQ(notifications, 1);
  // The same widget as before: the home page swaps its dashboard in place and is not built anew.
  EXPECT_EQ(page(), home);
  EXPECT_EQ(routerService.lastRole, "admin");
  EXPECT_TRUE(WidgetTester::findByName(*page(), "screen_management_dashboard"));
  EXPECT_FALSE(WidgetTester::findByName(*page(), "screen_dash"));

  // The same status again tells nobody.
  user->addAuthenticationStatus(AuthenticationStatus(LoginState::loggedIn));
  settle();
  // Neither the state nor the role differs from what the router already knows, so the count stays
  // at 1.
  EXPECT_EQ(notifications, 1);

  // Signing out leads back to the login page.
  user->role = "user";
  auto done = service.logout(settings);
  settle();
  // Moves the virtual clock instead of waiting, so that timed steps of the sign-out fall due. Only
  // after this is the result expected to be ready.
  clock.advance(2000);
  settle();
  EXPECT_TRUE(done.isReady());
  // Stops the test here if the status is missing, since the next line reads through it.
  ASSERT_TRUE(routerService.lastAuthenticationStatus);
  EXPECT_EQ(routerService.lastAuthenticationStatus->loginState, LoginState::loggedOut);
  EXPECT_EQ(router().state().location(), "/login");
  EXPECT_EQ(pageKey(), "screen_login");
}

TEST_F(RouteTableTest, CompletedSignInMovesASignedOutPageToItsSignedInTwin) {
  start();
  // Opened while nobody is signed in, so the page stays where it is. The query is there to show
  // that it survives the later move.
  go("/logout/help?x=1");
  std::vector<std::string> seen;
  // Listening begins once the help page has settled, so what is recorded belongs to the sign-in
  // and not to the start.
  auto watch = routerService.onRouteChange().listen(
      [&seen](const LocationState& state) { seen.push_back(state.location()); });
  signedInCustomer();
  settle();
  EXPECT_EQ(router().state().location(), "/login/help?x=1");
  EXPECT_EQ(frameKey(), kSignedInFrame);
  // The path alone, without the query that location() carries.
  EXPECT_EQ(routerService.currentPath, "/login/help");
  // Guards front() and back(), which must not be called on an empty list. At least two entries are
  // needed for an old and a new location; further ones in between are allowed, because the sign-in
  // may report intermediate steps.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front(), "/logout/help?x=1");
  EXPECT_EQ(seen.back(), "/login/help?x=1");
}

}  // namespace
}  // namespace mensalo
