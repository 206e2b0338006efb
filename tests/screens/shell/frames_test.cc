/*
 * Drives the signed-in and signed-out frames in a real GTK window and checks what they show for a
 * given width, role and location. A test sets the current user, resizes the window and opens a
 * location through the fixture, whose helpers also run the loop, and then looks widgets up by
 * name. Widths 799 and 800 stand on the two sides of the change from narrow to wide. Table cases
 * cover layout, tab highlight and account name, while single tests follow a frame through
 * resizing, back navigation, the drawer and tab taps.
 */
#include <gtest/gtest.h>

#include "src/screens/shell/profile_switcher_dialog.h"
#include "src/widgets/legacy_order_toast.h"
#include "src/widgets/loading_overlay.h"
#include "tests/screens/shell/shell_fixture.h"

namespace mensalo {
namespace {

using testing::ShellFixture;

// One row holds the inputs width, role and location, then the parts that must be visible. In these
// rows the drawer button is the opposite of the side panel, the logo appears when the frame is
// wide or at home, and the back button appears away from home.
struct SignedInLayoutCase {
  const char* name;
  int width;
  const char* role;
  const char* location;
  bool drawerButton, sidePanel, tabBar, cartButton, backButton, logo;
};

// gtest finds this overload by argument type and prints the row's name when a case fails; without
// it the output would be the raw bytes of the struct.
void PrintTo(const SignedInLayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class SignedInLayout : public ShellFixture,
                       public ::testing::WithParamInterface<SignedInLayoutCase> {};

TEST_P(SignedInLayout, FollowsWidthRoleAndPage) {
  const auto& c = GetParam();
  // The user is set before go(), so the frame opens with this role already in place.
  current(kCustomer, c.role);
  resize(c.width);
  go(c.location);
  ASSERT_NE(signedInFrame(), nullptr);
  // 800 is the first wide width: 799 must give false, 800 true.
  EXPECT_EQ(signedInFrame()->wide(), c.width >= 800);
  EXPECT_EQ(shown("shell_drawer_button"), c.drawerButton);
  EXPECT_EQ(shown("shell_side_panel"), c.sidePanel);
  EXPECT_EQ(shown("login_shell_tab_bar"), c.tabBar);
  EXPECT_EQ(shown("cart_status_button"), c.cartButton);
  EXPECT_EQ(shown("login_shell_back_button"), c.backButton);
  EXPECT_EQ(shown("authenticated_header_logo"), c.logo);
  // The end drawer and the side panel exclude each other: at 799 the scaffold has an end drawer,
  // at 800 endDrawer() is null.
  EXPECT_EQ(signedInFrame()->scaffold().endDrawer() != nullptr, !c.sidePanel);
  // The page stays inside the frame across rebuilds.
  EXPECT_TRUE(shown(RouterService::kLoginShellNavigatorKey));
}

// The names become test name suffixes, so they must be unique and hold only letters, digits and
// underscores. The tab bar needs a narrow frame and a customer, the cart button a wide frame and a
// customer. The role " Admin " at 799 gets neither, which also shows that blanks and a capital
// letter do not turn an admin into a customer.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignedInLayout,
    ::testing::Values(SignedInLayoutCase{"customer_799_home", 799, "user", "/", true, false, true,
                                         false, false, true},
                      SignedInLayoutCase{"customer_799_page", 799, "user", "/login/calendar", true,
                                         false, true, false, true, false},
                      SignedInLayoutCase{"customer_800_home", 800, "user", "/", false, true, false,
                                         true, false, true},
                      SignedInLayoutCase{"customer_800_page", 800, "user", "/login/calendar", false,
                                         true, false, true, true, true},
                      SignedInLayoutCase{"admin_799", 799, " Admin ", "/login/settings", true,
                                         false, false, false, true, false},
                      SignedInLayoutCase{"admin_800", 800, "superadmin", "/", false, true, false,
                                         false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellFixture, SignedInFrameRebuildsWhenTheWidthCrossesTheLimit) {
  current(kCustomer);
  resize(799);
  go("/login/calendar");
  // Kept for comparison after the resize: crossing the limit must change the parts inside this
  // same object, so the pointer stays usable for the checks below.
  auto* frame = signedInFrame();
  ASSERT_NE(frame, nullptr);
  resize(800);
  EXPECT_EQ(signedInFrame(), frame) << "the frame stays, only its parts change";
  EXPECT_TRUE(frame->wide());
  EXPECT_TRUE(shown("shell_side_panel"));
  // The way back is checked too, since narrowing has to bring the tab bar back and keep the page
  // that was moved into the wide layout.
  resize(799);
  EXPECT_FALSE(frame->wide());
  EXPECT_TRUE(shown("login_shell_tab_bar"));
  EXPECT_TRUE(shown("signed_in_page"));
}

// The parts a new width replaces are freed; the page area, which moves into the new layout, stays.
TEST_F(ShellFixture, PartsReplacedByANewWidthAreFreedThePageStays) {
  current(kCustomer);
  resize(800);
  go("/login/calendar");
  GtkWidget* panel = find("shell_side_panel");
  ASSERT_NE(panel, nullptr);
  // Counts destroy signals of the first panel. Exactly one after narrowing means that the panel
  // really went and was not merely hidden or taken out of its parent.
  int freed = 0;
  g_signal_connect(panel, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer n) { ++*static_cast<int*>(n); }), &freed);
  resize(799);
  test::WidgetTester::pump();
  EXPECT_EQ(freed, 1);
  EXPECT_TRUE(shown("signed_in_page"));
  // Widening again needs a new panel, as the first is destroyed by now, and the page must survive
  // this second move as well.
  resize(800);
  test::WidgetTester::pump();
  EXPECT_TRUE(shown("shell_side_panel"));
  EXPECT_TRUE(shown("signed_in_page"));
}

// A frame opened in a wide window is built wide at once: not narrow first and wide on a later
// turn, where a dialog opened meanwhile would stand over the narrow layout.
TEST_F(ShellFixture, FramesOpenedInAWideWindowAreWideFromTheirFirstBuild) {
  // The window is widened before any frame exists, so the frame has no narrow state to start from.
  resize(1280);
  current(kCustomer);
  // Calls the router directly instead of go(), because go() also runs the loop for 50 ms and would
  // hide a frame that turns wide only on a later turn. Draining the clock does the posted work
  // without that.
  router->go("/login/calendar");
  clock.drain();
  LoginShellScreen* signedIn = signedInFrame();
  ASSERT_NE(signedIn, nullptr);
  EXPECT_TRUE(signedIn->wide());
  // Asks find() and not shown(): the tab bar must not exist at all, while shown() would also be
  // false for one that was built and then hidden.
  EXPECT_EQ(find("login_shell_tab_bar"), nullptr);
  router->go("/logout/imprint");
  clock.drain();
  LogoutShellScreen* signedOut = signedOutFrame();
  ASSERT_NE(signedOut, nullptr);
  EXPECT_TRUE(signedOut->wide());
  run();
}

// Both frames place the order toast, which shows nothing and takes no space.
TEST_F(ShellFixture, BothFramesPlaceTheOrderToastUnseenAndWithoutSpace) {
  current(kCustomer);
  for (const char* location : {"/login/calendar", "/logout/imprint"}) {
    SCOPED_TRACE(location);
    go(location);
    Gtk::Widget* frame = signedInFrame();
    // At "/logout/imprint" signedInFrame() is null, so the other frame is taken. The customer
    // stays current for both locations; the location decides which frame stands.
    if (frame == nullptr) frame = signedOutFrame();
    ASSERT_NE(frame, nullptr);
    // Searches from the frame and not from the window, so that a toast placed elsewhere would not
    // count.
    GtkWidget* toast =
        test::WidgetTester::findByName(GTK_WIDGET(frame->gobj()), "legacy_order_toast");
    ASSERT_NE(toast, nullptr);
    // Glib::wrap gives back the C++ object that already belongs to the GTK widget, so the cast
    // proves the class and not just the name.
    EXPECT_NE(dynamic_cast<LegacyOrderToast*>(Glib::wrap(toast)), nullptr);
    EXPECT_FALSE(gtk_widget_get_visible(toast));
    EXPECT_FALSE(test::WidgetTester::isShown(toast));
    // The frame's scaffold has the whole frame.
    Gtk::Widget* scaffold = dynamic_cast<Gtk::Box*>(frame)->get_children().front();
    // The scaffold is the first child of the frame's box. If the toast took any height, the
    // scaffold would be lower than the frame.
    EXPECT_EQ(scaffold->get_allocated_height(), frame->get_allocated_height());
  }
}

TEST_F(ShellFixture, TheNarrowTitleIsCentredOnTheBar) {
  current(kCustomer);
  resize(799);
  go("/login/calendar");
  GtkWidget* title = test::WidgetTester::findByName(root(), "authenticated_account_switcher");
  GtkWidget* bar = test::WidgetTester::findByName(root(), "shell_app_bar");
  ASSERT_NE(title, nullptr);
  ASSERT_NE(bar, nullptr);
  // Positions are read only after the title has settled; before that the allocation may still be
  // that of an earlier layout.
  test::settle(title);
  auto t = test::boundsIn(title, root());
  auto b = test::boundsIn(bar, root());
  // Compares the centres with a tolerance of 1, because pixels are whole: a bar of width 799
  // starting at 0 has its centre at 399.5, while a title of 300 starting at 250 has it at 400.
  EXPECT_NEAR(t.x + t.width / 2.0, b.x + b.width / 2.0, 1.0);
}

TEST_F(ShellFixture, TheExpandIconFollowsTheNameOnlyOnALineOf28OrMore) {
  current(kCustomer);
  resize(1280);
  go("/");
  GtkWidget* line = find("account_switcher_name_line");
  GtkWidget* name = find("account_switcher_name");
  GtkWidget* icon = find("account_switcher_expand");
  ASSERT_NE(line, nullptr);
  ASSERT_NE(name, nullptr);
  ASSERT_NE(icon, nullptr);
  test::settle(line);
  EXPECT_TRUE(test::WidgetTester::isShown(icon));
  // Child visibility is the flag a container sets to leave a child undrawn. It is separate from
  // the widget's own visible flag, which is why both are checked.
  EXPECT_TRUE(gtk_widget_get_child_visible(icon));
  auto n = test::boundsIn(name, root());
  // The icon starts 2 pixels after the end of the name: a name at x 40 with width 60 puts it at
  // 102.
  EXPECT_EQ(test::boundsIn(icon, root()).x, n.x + n.width + 2);
  GtkAllocation given;
  gtk_widget_get_allocation(line, &given);
  // 27 and 28 are the two sides of the limit. The order hides, shows, hides and shows the icon
  // again, so a line that could only drop it once would fail.
  for (int width : {27, 28, 12, 200}) {
    GtkAllocation narrow = {given.x, given.y, width, given.height};
    // Hands the line its width directly, without a layout of the window, as no window width would
    // give such exact values. Position and height stay as they were.
    gtk_widget_size_allocate(line, &narrow);
    EXPECT_EQ(gtk_widget_get_child_visible(icon), width >= 28) << width;
    // The name has to give way as well: at 12 it may take no more than 12.
    EXPECT_LE(gtk_widget_get_allocated_width(name), width) << width;
  }
}

// The two flags are opposites in both rows, one for each side of the limit.
struct SignedOutLayoutCase {
  int width;
  bool drawerButton, sidePanel;
};

class SignedOutLayout : public ShellFixture,
                        public ::testing::WithParamInterface<SignedOutLayoutCase> {};

TEST_P(SignedOutLayout, DrawerButtonOrSidePanelAndAlwaysTheLogo) {
  const auto& c = GetParam();
  resize(c.width);
  go("/logout/help");
  ASSERT_NE(signedOutFrame(), nullptr);
  EXPECT_EQ(shown("shell_drawer_button"), c.drawerButton);
  EXPECT_EQ(shown("shell_side_panel"), c.sidePanel);
  // An end drawer exists exactly when there is a button to open it, so at 800 it must be null.
  EXPECT_EQ(signedOutFrame()->scaffold().endDrawer() != nullptr, c.drawerButton);
  EXPECT_TRUE(shown("TenantHeaderLogo"));
  EXPECT_TRUE(shown("logged_out_shell_back_button"));
  EXPECT_FALSE(shown("login_shell_tab_bar"));
  EXPECT_FALSE(shown("authenticated_account_switcher"));
  // Neither the page nor the side panel may start under the opaque bar, where nobody sees them.
  GtkWidget* frame = find("screen_login_shell");
  for (const char* name : {"logout-shell", "shell_side_panel"}) {
    GtkWidget* part = find(name);
    // The side panel is not shown at 799, so a part that is absent or hidden is passed over and
    // the remaining one is still checked.
    if (!part || !test::WidgetTester::isShown(part)) continue;
    int x = 0, y = 0;
    // Turns the part's top left corner into frame coordinates. The call fails when the two share
    // no common ancestor, and then y would stay 0 and mean nothing.
    ASSERT_TRUE(gtk_widget_translate_coordinates(part, frame, 0, 0, &x, &y));
    EXPECT_GE(y, 56) << name;
  }
}

TEST_F(ShellFixture, TheSignedOutSidePanelsEntriesFitIt) {
  resize(1280);
  go("/logout/help");
  GtkWidget* panel = find("shell_side_panel");
  ASSERT_NE(panel, nullptr);
  const int width = gtk_widget_get_allocated_width(panel);
  EXPECT_EQ(width, 200);
  auto entries = test::WidgetTester::findAllByName(panel, "app_drawer_destination");
  // Without this an empty list would let the loop below pass with nothing checked.
  ASSERT_FALSE(entries.empty());
  for (GtkWidget* entry : entries) {
    GdkRectangle b = test::boundsIn(entry, panel);
    EXPECT_EQ(b.x, 12);
    // With the panel at 200, an entry runs from 12 to 188, which leaves the same margin on both
    // sides.
    EXPECT_EQ(b.x + b.width, width - 12);
    // Focus can make a scrolling container move to the focused child, so the entry must still
    // start at 12 after it.
    gtk_widget_grab_focus(entry);
    run();
    EXPECT_EQ(test::boundsIn(entry, panel).x, 12);
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, SignedOutLayout,
                         ::testing::Values(SignedOutLayoutCase{799, true, false},
                                           SignedOutLayoutCase{800, false, true}),
                         [](const auto& info) { return std::to_string(info.param.width); });

TEST_F(ShellFixture, SignedOutBackLeadsToTheLoginScreenAlsoFromAPushedPage) {
  go("/logout/settings");
  click("logged_out_shell_back_button");
  EXPECT_EQ(location(), "/login");

  // Pushed from the login screen: back replaces the location instead of popping.
  push("/logout/help");
  // Makes sure the page really lies on top of another; otherwise the canPop() check after the
  // click would hold from the start.
  ASSERT_TRUE(router->canPop());
  click("logged_out_shell_back_button");
  EXPECT_EQ(location(), "/login");
  EXPECT_FALSE(router->canPop());
}

// The first back pops settings and uncovers the calendar. The second finds nothing left to pop,
// since go() put the calendar there, and leads to "/".
TEST_F(ShellFixture, SignedInBackPopsOrGoesHome) {
  current(kCustomer);
  go("/login/calendar");
  push("/login/settings");
  click("login_shell_back_button");
  EXPECT_EQ(location(), "/login/calendar");
  click("login_shell_back_button");
  EXPECT_EQ(location(), "/");
  EXPECT_FALSE(shown("login_shell_back_button")) << "the home page has no back button";
}

TEST_F(ShellFixture, DrawerButtonOpensTheEndDrawerAndABarrierTapClosesIt) {
  current(kCustomer);
  go("/login/calendar");
  // The fixture's window starts at 799, so the frame is narrow and has an end drawer without a
  // resize.
  auto& scaffold = signedInFrame()->scaffold();
  EXPECT_FALSE(scaffold.isEndDrawerOpen());
  click("shell_drawer_button");
  EXPECT_TRUE(scaffold.isEndDrawerOpen());
  EXPECT_TRUE(shown("app_scaffold_barrier"));
  test::WidgetTester::tap(find("app_scaffold_barrier"));
  // The tap goes straight to the tester, so the loop has to be run here; the fixture's click()
  // does that itself.
  run();
  EXPECT_FALSE(scaffold.isEndDrawerOpen());
  EXPECT_FALSE(shown("app_scaffold_barrier"));
}

// An index of 0 is ambiguous: it stands for the home tab and also for a location that belongs to
// no tab. The selected flag tells the two apart.
struct TabCase {
  const char* location;
  int index;
  bool selected;
};

class TabHighlight : public ShellFixture, public ::testing::WithParamInterface<TabCase> {};

TEST_P(TabHighlight, FollowsTheLocation) {
  const auto& c = GetParam();
  current(kCustomer);
  go(c.location);
  auto* frame = signedInFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->selectedTabIndex(), c.index);
  EXPECT_EQ(frame->isTabRouteSelected(), c.selected);
  // Only a selected tab route draws an indicator.
  EXPECT_EQ(count("login_shell_tab_indicator_selected"), c.selected ? 1u : 0u);
  // The five tabs are shown even where none of them is selected.
  EXPECT_EQ(count("login_shell_tab"), 5u);
}

// A query does not matter, so "/login/news?page=2" is still tab 2, and a page below a tab's route
// counts as that tab, as "/login/profiles/4711" does. Settings and feedback have no tab and fall
// back to index 0, unselected.
INSTANTIATE_TEST_SUITE_P(Locations, TabHighlight,
                         ::testing::Values(TabCase{"/", 0, true},
                                           TabCase{"/login/calendar", 1, true},
                                           TabCase{"/login/news?page=2", 2, true},
                                           TabCase{"/login/profiles/4711", 3, true},
                                           TabCase{"/login/help", 4, true},
                                           TabCase{"/login/settings", 0, false},
                                           TabCase{"/login/feedback/12", 0, false}));

TEST_F(ShellFixture, TabTapReplacesTheLocationUnlessItIsShown) {
  current(kCustomer);
  go("/login/settings");
  // Gives the router something to pop, so that the later canPop() check shows that the tap cleared
  // the stack and did not push onto it.
  push("/login/contact");
  auto tabs = test::WidgetTester::findAllByName(root(), "login_shell_tab");
  ASSERT_EQ(tabs.size(), 5u);
  test::WidgetTester::click(tabs[1]);
  run();
  EXPECT_EQ(location(), "/login/calendar");
  EXPECT_FALSE(router->canPop());
  EXPECT_EQ(signedInFrame()->selectedTabIndex(), 1);
  EXPECT_EQ(count("login_shell_tab_indicator_selected"), 1u);

  auto* page = router->currentPage();
  // Looked up again, because the location has changed and the earlier pointers may belong to
  // replaced tabs.
  tabs = test::WidgetTester::findAllByName(root(), "login_shell_tab");
  test::WidgetTester::click(tabs[1]);
  run();
  EXPECT_EQ(router->currentPage(), page) << "the shown tab is not built again";
}

// A null vCard leaves the user without a client, while an empty object gives a client whose card
// has no names. Both must end at the customer number.
struct NameCase {
  const char* name;
  Json vCard;  // null: no client record
  std::string shown;
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

class AccountName : public ShellFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(AccountName, UsesTheFirstNameEntryElseTheCustomerNumber) {
  const auto& c = GetParam();
  auto user = current(kCustomer);
  if (!c.vCard.is_null()) {
    // The fixture's current user is this same object, so the client set here also reaches the
    // frame that go() opens below.
    user->client = Client::fromMap(Json{{"id", "client/1"}, {"vCard", c.vCard}});
  }
  // The name is checked twice, as the result of the static function and as the text in the header,
  // so the label cannot drift from the rule.
  EXPECT_EQ(LoginShellScreen::accountName(user), c.shown);
  go("/");
  GtkWidget* label = find("account_switcher_name");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(gtk_label_get_text(GTK_LABEL(label)), c.shown);
}

// Parts are trimmed and joined by one blank: " Mia " and "Meyer" give "Mia Meyer", and a blank
// given name leaves "Meyer" without a leading blank. A second entry is ignored, so "Ida" wins over
// "Eva". When the first entry has nothing but blanks, the number 4711 is used.
INSTANTIATE_TEST_SUITE_P(
    Cards, AccountName,
    ::testing::Values(
        NameCase{"both",
                 Json{{"names", Json::array({{{"givenName", " Mia "}, {"surname", "Meyer"}}})}},
                 "Mia Meyer"},
        NameCase{"blank_given",
                 Json{{"names", Json::array({{{"givenName", "  "}, {"surname", "Meyer"}}})}},
                 "Meyer"},
        NameCase{"only_first_entry",
                 Json{{"names", Json::array({{{"givenName", "Ida"}}, {{"givenName", "Eva"}}})}},
                 "Ida"},
        NameCase{"blank_names",
                 Json{{"names", Json::array({{{"givenName", " "}, {"surname", ""}}})}}, "4711"},
        NameCase{"no_name_entries", Json::object(), "4711"}, NameCase{"no_client", Json(), "4711"}),
    [](const auto& info) { return std::string(info.param.name); });

// A null user is allowed and gives an empty text, not a customer number.
TEST(AccountNameWithoutUser, IsEmpty) {
  EXPECT_EQ(LoginShellScreen::accountName(nullptr), "");
}

}  // namespace
}  // namespace mensalo
