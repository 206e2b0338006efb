/*
 * Checks which entries the navigation drawer offers to each kind of session, which one it
 * highlights for a location and where a tap leads. A test sets the session and the contract
 * notice, goes to a location and then reads or taps the drawer by position. Positions depend on
 * both: the notice puts one entry in front and shifts the rest by one. The tests at the end cover
 * the path and width calculations and a single label without the shell around them.
 */
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "src/config/tenant_config.h"
#include "src/screens/shell/drawer_label.h"
#include "src/widgets/pinned_scrollbar_overlay.h"
#include "tests/screens/shell/shell_fixture.h"

namespace mensalo {
namespace {

using testing::ShellFixture;

// Searches depth first, starting with the widget itself, and returns the first label found or
// null. The label may sit at any depth inside a button, so the tests do not depend on the button's
// layout.
DrawerLabel* labelIn(Gtk::Widget& widget) {
  if (auto* label = dynamic_cast<DrawerLabel*>(&widget)) return label;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (DrawerLabel* found = labelIn(*child)) return found;
    }
  }
  return nullptr;
}

// The texts of the drawer's destinations, in order.
std::vector<std::string> labels(const std::vector<Gtk::Button*>& buttons) {
  std::vector<std::string> texts;
  for (Gtk::Button* button : buttons) {
    DrawerLabel* label = labelIn(*button);
    // The placeholder keeps one text per button, so a missing label shows up at its own position
    // in a failed comparison.
    texts.push_back(label != nullptr ? std::string(label->get_text()) : "<none>");
  }
  return texts;
}

class DrawerTest : public ShellFixture {
 public:
  // The text is filled in either way, so the flag alone decides whether the drawer has the
  // additional entry. The tests call it before they navigate.
  void contractNotice(bool show) {
    ChangeContract notice(TenantConfig::changeContractLink());
    notice.showChangeDialogInOrderSystem = show;
    notice.changeDialogContentApp = "<p>Neuer Vertrag</p>";
    service.changeContract = notice;
  }
  // The drawer is looked up on each call, so after a navigation the buttons are those of the
  // drawer in place then.
  std::vector<std::string> destinationLabels() { return labels(drawer()->destinations()); }
  std::vector<std::string> linkLabels() { return labels(drawer()->legalLinks()); }
  void tapDestination(std::size_t index) {
    // Guards the indexing below. It ends only this helper, so a test with a wrong index goes on
    // and fails at its next check.
    ASSERT_LT(index, drawer()->destinations().size());
    click(*drawer()->destinations()[index]);
  }
  void tapLink(std::size_t index) {
    ASSERT_LT(index, drawer()->legalLinks().size());
    click(*drawer()->legalLinks()[index]);
  }
};

const std::vector<std::string> kLinks = {"Impressum", "Datenschutz", "Barrierefreiheitserklärung"};

struct EntriesCase {
  const char* name;
  const char* role;  // null: signed out
  bool contract;
  std::vector<Navigation> destinations;
};

void PrintTo(const EntriesCase& c, std::ostream* os) {
  *os << c.name;
}

// DrawerTest is already a fixture, so only the parameter interface is added; TestWithParam would
// bring in a second test base class.
class DrawerEntries : public DrawerTest, public ::testing::WithParamInterface<EntriesCase> {};

TEST_P(DrawerEntries, PerRoleWithTheLegalLinksBelow) {
  const auto& c = GetParam();
  if (c.contract) contractNotice(true);
  if (c.role != nullptr) {
    current(kCustomer, c.role);
    go("/login/settings");
  } else {
    go("/logout/settings");
  }
  ASSERT_NE(drawer(), nullptr);
  auto l10n = lookupAppLocalizations("de");
  std::vector<std::string> expected;
  // The notice comes before all destinations. The expected texts come from the same lookup
  // functions as the application's, so this test proves choice and order rather than wording; the
  // legal links are compared with fixed texts.
  if (c.contract) expected.push_back(l10n->navigation_drawer_label_change_contract());
  for (Navigation n : c.destinations)
    expected.push_back(NavigationExtention::getDrawerLabel(n, l10n.get()));
  EXPECT_EQ(destinationLabels(), expected);
  EXPECT_EQ(linkLabels(), kLinks);
  EXPECT_EQ(drawer()->showsChangeContract(), c.contract);
}

using N = Navigation;
// Compared with a customer, the administrator lacks calendar, news, customer data, invoicing and
// feedback. Signed out, the list starts with login and registration and has no logout. The case
// with the notice lists the same destinations, since the test adds the notice's label itself.
INSTANTIATE_TEST_SUITE_P(
    Roles, DrawerEntries,
    ::testing::Values(
        EntriesCase{"customer",
                    "user",
                    false,
                    {N::home, N::calendar, N::news, N::profiles, N::customerData, N::invoicing,
                     N::feedback, N::settings, N::contact, N::help, N::logout}},
        EntriesCase{"customer_with_notice",
                    "user",
                    true,
                    {N::home, N::calendar, N::news, N::profiles, N::customerData, N::invoicing,
                     N::feedback, N::settings, N::contact, N::help, N::logout}},
        EntriesCase{"administrator",
                    "Super_Admin",
                    false,
                    {N::home, N::profiles, N::settings, N::contact, N::help, N::logout}},
        EntriesCase{"signed_out",
                    nullptr,
                    false,
                    {N::login, N::registration, N::profiles, N::contact, N::help, N::settings}}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty optional means that nothing is highlighted in that group. Destinations and legal links
// are counted separately, each from 0.
struct HighlightCase {
  const char* location;
  bool contract;
  std::optional<std::size_t> destination;
  std::optional<std::size_t> link;
};

class DrawerHighlight : public DrawerTest, public ::testing::WithParamInterface<HighlightCase> {};

TEST_P(DrawerHighlight, MarksTheDestinationOfTheRoutePattern) {
  const auto& c = GetParam();
  contractNotice(c.contract);
  current(kCustomer);
  go(c.location);
  ASSERT_NE(drawer(), nullptr);
  EXPECT_EQ(drawer()->highlightedIndex(), c.destination);
  EXPECT_EQ(drawer()->highlightedLink(), c.link);
}

// "/" is position 0 and moves to 1 with the notice, as the calendar moves from 1 to 2. A query is
// ignored, so news stays at 2, but a longer path such as "/login/feedback/12" marks nothing. The
// privacy page marks the second link and no destination.
INSTANTIATE_TEST_SUITE_P(Locations, DrawerHighlight,
                         ::testing::Values(HighlightCase{"/", false, 0, {}},
                                           HighlightCase{"/", true, 1, {}},
                                           HighlightCase{"/login/calendar", true, 2, {}},
                                           HighlightCase{"/login/news?page=2", false, 2, {}},
                                           HighlightCase{"/login/feedback/12", false, {}, {}},
                                           HighlightCase{"/login/profiles/4711", false, {}, {}},
                                           HighlightCase{"/login/privacy", false, {}, 1}));

TEST_F(DrawerTest, FollowsTheRouterWhileTheFrameStays) {
  current(kCustomer);
  resize(800);
  go("/login/calendar");
  AppDrawer* side = drawer();
  EXPECT_EQ(side->highlightedIndex(), 1u);
  go("/login/settings");
  // The same object proves that the drawer was kept and updated rather than built again. Settings
  // is entry 7 of the customer's list, counted from home as 0.
  EXPECT_EQ(drawer(), side);
  EXPECT_EQ(side->highlightedIndex(), 7u);
}

TEST_F(DrawerTest, ASidePanelTallerThanTheWindowScrollsAndShowsThatItDoes) {
  current(kCustomer);
  resize(1280, 720);
  go("/login/calendar");
  run(300);
  auto* bar = dynamic_cast<PinnedScrollbarOverlay*>(Glib::wrap(find("app_drawer_scrollbar")));
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(test::WidgetTester::isShown(GTK_WIDGET(bar->gobj())));
  EXPECT_TRUE(bar->geometry().visible);
  GtkWidget* last = GTK_WIDGET(drawer()->legalLinks().back()->gobj());
  // Makes sure that the link starts out of view, otherwise the scrolling checked below would prove
  // nothing.
  EXPECT_GT(test::boundsIn(last, root()).y, 720) << "the last link lies below the window";
  test::writeSettledPng(root(), "shell_side_panel_720_top");
  // The last link reached by keyboard scrolls into view.
  test::WidgetTester::activate(window.gobj());
  // Focus is moved without any scroll command, so it is the panel that has to follow. Afterwards
  // the whole link must lie between 0 and 720, and a fraction above 0.5 confirms that the
  // scrollbar moved along.
  gtk_widget_grab_focus(last);
  run(300);
  GdkRectangle shown = test::boundsIn(last, root());
  EXPECT_GE(shown.y, 0);
  EXPECT_LE(shown.y + shown.height, 720);
  EXPECT_GT(bar->geometry().fraction, 0.5);
  test::writeSettledPng(root(), "shell_side_panel_720_end");

  // Where everything fits, no scrollbar.
  resize(1280, 1200);
  run(300);
  EXPECT_FALSE(bar->geometry().visible);
}

TEST_F(DrawerTest, ContractNoticeOpensItsDialogAndShiftsTheDestinations) {
  contractNotice(true);
  current(kCustomer);
  go("/login/calendar");
  click("shell_drawer_button");
  // With the notice set, position 0 is the notice. It closes the drawer and opens a dialog but is
  // no navigation, so the location stays.
  tapDestination(0);
  EXPECT_FALSE(signedInFrame()->scaffold().isEndDrawerOpen());
  EXPECT_TRUE(shown("change_contract_dialog"));
  EXPECT_EQ(location(), "/login/calendar");
  while (host.openCount() > 0)
    host.popTop();
  run();

  // Home, at position 0 without the notice, is now at 1.
  tapDestination(1);
  EXPECT_EQ(location(), "/");
}

TEST_F(DrawerTest, TappingTheShownPageDoesNothingAndKeepsTheDrawerOpen) {
  current(kCustomer);
  go("/login/calendar");
  click("shell_drawer_button");
  // The page object is compared and not just the location, because going to the same address again
  // could build a new page and lose its state.
  auto* page = router->currentPage();
  tapDestination(1);
  EXPECT_EQ(router->currentPage(), page);
  EXPECT_TRUE(signedInFrame()->scaffold().isEndDrawerOpen());

  // Another entry does navigate, and only then does the drawer close.
  tapDestination(7);
  EXPECT_EQ(location(), "/login/settings");
  EXPECT_FALSE(signedInFrame()->scaffold().isEndDrawerOpen());
}

TEST_F(DrawerTest, LoginScreenDrawerPushesItsPagesButReplacesForLegalLinks) {
  go("/login");
  ASSERT_NE(drawer(), nullptr);
  tapDestination(4);  // help
  EXPECT_EQ(location(), "/logout/help");
  // From the login screen a destination is pushed on top, so going back returns there. A legal
  // link takes the place of the login screen instead and leaves nothing to go back to.
  ASSERT_TRUE(router->canPop());
  router->pop();
  run();
  EXPECT_EQ(location(), "/login");

  tapLink(0);
  EXPECT_EQ(location(), "/logout/imprint");
  EXPECT_FALSE(router->canPop());
}

TEST_F(DrawerTest, SignedOutDrawerReplacesAndLeadsToTheLoginScreen) {
  go("/logout/settings");
  // The same position as in the test above, but from a page below "/logout": here the new page
  // replaces the old one, so there is nothing to pop.
  tapDestination(4);
  EXPECT_EQ(location(), "/logout/help");
  EXPECT_FALSE(router->canPop());
  tapDestination(0);
  EXPECT_EQ(location(), "/login");
}

TEST_F(DrawerTest, LogoutSignsOutThenGoesToTheLoginScreen) {
  auto user = signedInCustomer();
  service.currentUser = user;
  settings->users.push_back(user);
  go("/login/calendar");
  // Confirms that logout is the last entry, since the tap below finds it by the length of the
  // list.
  ASSERT_EQ(drawer()->mainEntries().back(), Navigation::logout);
  tapDestination(drawer()->destinations().size() - 1);
  run(2000);
  EXPECT_EQ(service.currentUser, nullptr);
  EXPECT_EQ(location(), "/login");
}

// The tapped entry decides, not an index looked up in a list that changed since.
TEST_F(DrawerTest, TheTappedEntryIsCarriedOutEvenWhenTheListChanged) {
  current(kCustomer);
  go("/login/calendar");
  GtkWidget* context = find("app_drawer");
  ASSERT_NE(context, nullptr);
  Gtk::Widget& widget = *Glib::wrap(context);
  // Stands for a list that shrank between drawing and tapping. It has neither a position 5 nor the
  // contact entry, yet the entry handed over explicitly is still carried out.
  const std::vector<Navigation> shrunk = {Navigation::home, Navigation::settings};

  auto done = RouterService::onNavigationEntryTaped(service, "/login", widget, shrunk, 5,
                                                    Navigation::contact);
  run();
  EXPECT_TRUE(done.hasValue());
  EXPECT_EQ(location(), "/login/contact");

  // Without the entry, a position past the end reaches nothing.
  done = RouterService::onNavigationEntryTaped(service, "/login", widget, shrunk, 2);
  run();
  EXPECT_TRUE(done.hasValue());
  EXPECT_EQ(location(), "/login/contact");
  // Without an explicit entry a valid position still works: 1 is settings.
  done = RouterService::onNavigationEntryTaped(service, "/login", widget, shrunk, 1);
  run();
  EXPECT_EQ(location(), "/login/settings");
}

TEST(DrawerGeometry, DestinationPaths) {
  struct Case {
    Navigation entry;
    const char* base;
    // Home and login have fixed paths whatever the base is; the other entries shown are appended
    // to it.
    const char* path;
  } cases[] = {{Navigation::home, "/login", "/"},
               {Navigation::home, "/logout", "/"},
               {Navigation::login, "/logout", "/login"},
               {Navigation::help, "/logout", "/logout/help"},
               {Navigation::news, "/login", "/login/news"}};
  for (const auto& c : cases)
    EXPECT_EQ(AppDrawer::destinationPath(c.entry, c.base), c.path) << c.path;
}

TEST(DrawerGeometry, LabelWidthFitsTheDrawer) {
  struct Case {
    // Above 76 the label gets the available width less 76, at most 228: 304 and 1000 both give
    // 228, 200 gives 124 and 77 gives 1. From 76 down the width is passed through, as subtracting
    // would leave nothing, and 0 gives the full 228.
    int available, width;
  } cases[] = {{0, 228}, {304, 228}, {1000, 228}, {200, 124}, {77, 1}, {76, 76}, {40, 40}};
  for (const auto& c : cases)
    EXPECT_EQ(AppDrawer::labelWidth(c.available), c.width) << c.available;
}

TEST(DrawerLabelTest, CutsLongTextsToItsWidth) {
  // Has to come before the first widget. The label is declared last and so is destroyed before the
  // box and the window that contain it.
  test::ComponentTestInit gtk;
  Gtk::Window window;
  Gtk::Box box;
  DrawerLabel label("Ein sehr langer Eintrag, der nicht in die Schublade passt", 120);
  // Packed without expanding or filling, the label gets the width it asks for and not that of the
  // window, so the 120 checked below is its own.
  box.pack_start(label, false, false);
  window.add(box);
  window.show_all();
  test::settle(GTK_WIDGET(label.gobj()));
  EXPECT_EQ(label.get_allocated_width(), 120);
  EXPECT_TRUE(label.get_layout()->is_ellipsized());
}

}  // namespace
}  // namespace mensalo
