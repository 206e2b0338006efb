/*
 * Checks which layout the login screen takes for a tenant and a window width, with 800 as the
 * edge, and what makes it keep or rebuild that layout. Tests set the tenant, the profiles and the
 * held version check on the fixture, call start(), and then look for widgets by name; a mark on
 * the layout widget tells a kept one from a rebuilt one. Further tests follow the migration and
 * access recovery dialogs through the dialog host. The logo tests at the end need no window: they
 * compare the result of LoginLogo::choose with tables.
 */
#include "src/config/tenant_config.h"
#include "src/screens/login/login_logo.h"
#include "src/screens/shell/app_drawer.h"
#include "src/screens/shell/app_scaffold.h"
#include "tests/screens/login/login_screen_fixture.h"

namespace mensalo::testing {
namespace {

using test::WidgetTester;

// The first widget of the type below root (root included), depth first.
template <typename T>
T* findOfType(GtkWidget* root) {
  if (root == nullptr) return nullptr;
  // Glib::wrap returns the C++ object that already belongs to a widget created through gtkmm, so
  // the cast can recognise the program's own classes such as AppDrawer.
  if (auto* typed = dynamic_cast<T*>(Glib::wrap(root, false))) return typed;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  T* found = nullptr;
  // The list is newly allocated while its widgets are only borrowed. The loop therefore ends
  // through its condition once something is found, instead of returning, so that the list is freed
  // on that path too.
  GList* children = gtk_container_get_children(GTK_CONTAINER(root));
  for (GList* l = children; l != nullptr && found == nullptr; l = l->next)
    found = findOfType<T>(GTK_WIDGET(l->data));
  g_list_free(children);
  return found;
}

// layout is the name of the widget that must be shown for this tenant at this width.
struct LayoutCase {
  Tenant tenant;
  int width;
  const char* layout;
  bool menuColumn;  // the permanent drawer column of wide windows
};

// Used by the table and by plain TEST_F tests alike; GetParam() may be called only in the TEST_P
// ones.
class LoginScreenLayouts : public LoginScreenFixture,
                           public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LoginScreenLayouts, FollowTheTenantAndTheWidth) {
  const LayoutCase& c = GetParam();
  tenant = c.tenant;
  start("/login", c.width, 700);
  ASSERT_NE(screen(), nullptr);
  // The edge itself counts as wide: 799 gives false and 800 gives true.
  EXPECT_EQ(screen()->wide(), c.width >= 800);
  EXPECT_TRUE(shown(c.layout)) << c.width;
  EXPECT_EQ(shown("login_desktop_menu"), c.menuColumn);
  // The permanent column and the menu button exclude each other, so exactly one way to the
  // drawer's entries is shown.
  EXPECT_EQ(shown("login_menu_button"), !c.menuColumn);
  EXPECT_TRUE(shown("login_footer_buttons"));
  // Only the layouts with the menu button open the drawer.
  EXPECT_EQ(screen()->scaffold().endDrawer() != nullptr, !c.menuColumn);
  // In wide windows the drawer sits in the column instead of the scaffold, so it is looked up
  // below the column's body. Its top padding is 30 there, against 15 for the one the menu button
  // opens.
  if (c.menuColumn) {
    GtkWidget* body = find("login_desktop_drawer_body");
    ASSERT_NE(body, nullptr);
    auto* drawer = findOfType<AppDrawer>(body);
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->basePath(), "/logout");
    EXPECT_EQ(drawer->topPadding(), 30);
  }
}

// Each tenant stands on both sides of the edge. orv keeps its layout and only swaps the menu
// button for the column, while plattora and vik change from the partner layout to the one orv
// uses.
INSTANTIATE_TEST_SUITE_P(
    Table, LoginScreenLayouts,
    ::testing::Values(LayoutCase{Tenant::orv, 799, "login_layout_orv", false},
                      LayoutCase{Tenant::orv, 800, "login_layout_orv", true},
                      LayoutCase{Tenant::plattora, 799, "login_layout_partner_mobile", false},
                      LayoutCase{Tenant::plattora, 800, "login_layout_orv", true},
                      LayoutCase{Tenant::vik, 799, "login_layout_partner_mobile", false},
                      LayoutCase{Tenant::vik, 800, "login_layout_orv", true}));

TEST_F(LoginScreenLayouts, TheMenuColumnsEntriesFitItAndStayPutWhenFocused) {
  start("/login", 1280, 720);
  GtkWidget* menu = find("login_desktop_menu");
  ASSERT_NE(menu, nullptr);
  const int columnWidth = gtk_widget_get_allocated_width(menu);
  EXPECT_EQ(columnWidth, 200);
  auto entries = WidgetTester::findAllByName(menu, "app_drawer_destination");
  ASSERT_EQ(entries.size(), 6u);
  std::vector<GdkRectangle> before;
  for (GtkWidget* entry : entries) {
    GdkRectangle b = test::boundsIn(entry, menu);
    // Inside the column with the destination's inset of 12 on both sides: the pill is whole.
    EXPECT_EQ(b.x, 12);
    // With a column of 200 the right edge has to be at 188, which leaves the entry a width of 176.
    EXPECT_EQ(b.x + b.width, columnWidth - 12);
    // Kept in the order of entries, since the loop below compares position i with entry i.
    before.push_back(b);
  }
  // Taking the focus scrolls nothing sideways.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    gtk_widget_grab_focus(entries[i]);
    run();
    EXPECT_EQ(test::boundsIn(entries[i], menu).x, before[i].x) << i;
  }
  test::writeSettledPng(root(), "login_screen_menu_column_focused");
}

TEST_F(LoginScreenLayouts, ResizingAcrossTheEdgeSwitchesTheLayoutAndKeepsTheState) {
  tenant = Tenant::plattora;
  settings->users.push_back(profile(kCustomer, std::nullopt));
  start("/login", 799, 700);
  EXPECT_TRUE(shown("login_layout_partner_mobile"));
  resize(800, 700);
  EXPECT_TRUE(shown("login_layout_orv"));
  EXPECT_FALSE(shown("login_layout_partner_mobile"));
  EXPECT_EQ(profileTitles().size(), 1u);
  resize(799, 700);
  EXPECT_TRUE(shown("login_layout_partner_mobile"));
  EXPECT_EQ(profileTitles().size(), 1u);
  // Two layout switches must not repeat the version check: the single call is the one from
  // start().
  EXPECT_EQ(versionCalls.size(), 1u);
}

// Marks a layout widget, to tell later whether it is still the one shown (a new one may take the
// freed one's address).
void markLayout(GtkWidget* layout) {
  // The value only has to be non-null. The mark belongs to the object and goes away with it, so a
  // new widget at the same address starts unmarked.
  g_object_set_data(G_OBJECT(layout), "test-marked", GINT_TO_POINTER(1));
}
bool isMarked(GtkWidget* layout) {
  // A missing layout counts as unmarked. A test that expects no mark therefore has to check first
  // that the layout exists.
  return layout != nullptr && g_object_get_data(G_OBJECT(layout), "test-marked") != nullptr;
}

class LoginFirstFrame : public LoginScreenFixture, public ::testing::WithParamInterface<int> {};

// The layout is chosen by the window's width before the first allocation, so that the first
// frame does not show the other one.
TEST_P(LoginFirstFrame, HasTheLayoutOfTheWindowsWidth) {
  // The tenant stays orv, whose layout has the same name at both widths, so one lookup serves both
  // parameters.
  const int width = GetParam();
  std::optional<bool> wideAtFirstFrame;
  // Connected before start(), because the first frame is drawn in there. The final false places
  // the handler ahead of the default one.
  sigc::connection drawn = window.signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        GtkWidget* layout = find("login_layout_orv");
        // Frames without a screen or a layout are passed over; only the first one that has both is
        // recorded and marked.
        if (!wideAtFirstFrame && screen() != nullptr && layout != nullptr) {
          wideAtFirstFrame = screen()->wide();
          markLayout(layout);
        }
        // Returning false lets the window go on to draw itself.
        return false;
      },
      false);
  start("/login", width, 720);
  // The handler refers to local variables, and the window is still alive and pumped in the
  // fixture's destructor, so it must not stay connected beyond this test.
  drawn.disconnect();
  ASSERT_TRUE(wideAtFirstFrame.has_value());
  EXPECT_EQ(*wideAtFirstFrame, width >= 800);
  EXPECT_EQ(shown("login_desktop_menu"), width >= 800);
  // The layout drawn first is the one that stays.
  EXPECT_TRUE(isMarked(find("login_layout_orv")));
}

INSTANTIATE_TEST_SUITE_P(Widths, LoginFirstFrame, ::testing::Values(1280, 700));

TEST_F(LoginScreenLayouts, NewSettingsRenewTheCardsAndKeepTheLayout) {
  start("/login", 1000, 700);
  ASSERT_NE(find("login_layout_orv"), nullptr);
  markLayout(find("login_layout_orv"));
  EXPECT_TRUE(profileTitles().empty());
  // The root hands down a new provider once the stored settings are read.
  auto loaded = std::make_shared<Settings>(*settings);
  // Added to the copy only: the record behind the first provider keeps its empty list, and the new
  // card can come only from the provider installed next.
  loaded->users.push_back(namedProfile(kCustomer, "Anna", "Schmidt", "Klasse 4b"));
  // The same frame gets a second provider that differs from the first in its settings alone;
  // tenant and services are the same.
  ServiceProvider::install(frame, providerWith(loaded));
  run();
  EXPECT_EQ(profileTitles().size(), 1u);
  EXPECT_TRUE(isMarked(find("login_layout_orv")));
  // A new theme still builds the layout anew.
  brightness = Brightness::dark;
  // applyTheme() reads brightness, so the new value has to be set before it.
  applyTheme();
  run();
  // isMarked() is also false for a missing layout, so its existence is settled first.
  ASSERT_NE(find("login_layout_orv"), nullptr);
  EXPECT_FALSE(isMarked(find("login_layout_orv")));
  EXPECT_EQ(profileTitles().size(), 1u);
}

TEST_F(LoginScreenLayouts, MenuButtonOpensTheSignedOutDrawer) {
  start("/login", 700, 700);
  ASSERT_NE(screen(), nullptr);
  ASSERT_NE(screen()->scaffold().endDrawer(), nullptr);
  auto* drawer = findOfType<AppDrawer>(GTK_WIDGET(screen()->scaffold().endDrawer()->gobj()));
  ASSERT_NE(drawer, nullptr);
  EXPECT_EQ(drawer->basePath(), "/logout");
  // The column of the wide layout uses 30 here; the base path is the same in both places.
  EXPECT_EQ(drawer->topPadding(), 15);
  EXPECT_FALSE(screen()->scaffold().isEndDrawerOpen());
  EXPECT_TRUE(textShown("MENÜ"));
  click(find("login_menu_button"));
  EXPECT_TRUE(screen()->scaffold().isEndDrawerOpen());
  WidgetTester::writePng(root(), "login_screen_orv_drawer_open");
}

TEST_F(LoginScreenLayouts, PartnerBottomPanelTakesAtMostMostOfTheHeight) {
  tenant = Tenant::vik;
  for (const char* id : {"5001", "5002", "5003", "5004", "5005", "5006", "5007", "5008"})
    settings->users.push_back(profile(id, std::nullopt));
  start("/login", 420, 700);
  GtkWidget* panel = find("partner_login_bottom_panel");
  ASSERT_NE(panel, nullptr);
  // 78 percent of 700 is 546, and one more pixel is allowed for rounding, so the panel may be at
  // most 547 high.
  EXPECT_LE(gtk_widget_get_allocated_height(panel), static_cast<int>(700 * 0.78) + 1);
  // Even with eight profiles in the panel the hero above it must keep some height.
  EXPECT_GT(gtk_widget_get_allocated_height(find("partner_login_hero")), 0);
  WidgetTester::writePng(root(), "login_screen_vik_narrow_many_profiles");
}

TEST_F(LoginScreenLayouts, MigrationWebViewLiesBelowUntilTheMigrationIsComplete) {
  start();
  EXPECT_NE(find("login_migration_web_view"), nullptr);
  settings->userMigrationComplete = true;
  // Saves the same record object the provider holds. The result is not waited for, so the run
  // below gives the save and the screen's reaction their time.
  unawaited(settingsService.saveSettings(settings));
  run(200);
  EXPECT_EQ(find("login_migration_web_view"), nullptr);
}

TEST_F(LoginScreenLayouts, TwoMigrationEventsCloseTogetherOpenOneDialog) {
  start();
  // Added after start(), so this profile is the one the dialog text counts further down.
  settings->users.push_back(profile(kCustomer, std::nullopt));
  unawaited(platform.receiveProfiles(settings, Json("[]")));
  run(100);
  unawaited(platform.receiveProfiles(settings, Json("[]")));
  run(150);
  // 250 ms after the first event and 150 ms after the second, nothing may be open yet.
  EXPECT_EQ(host.openCount(), 0u);
  run(200);
  // By 450 ms after the first event and 350 ms after the second there must be exactly one dialog;
  // two would mean that each event opened its own.
  ASSERT_EQ(host.openCount(), 1u);
  EXPECT_TRUE(textShown("Profile übernehmen"));
  GtkWidget* content = find("profile_migration_dialog_content");
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(std::string(gtk_label_get_text(GTK_LABEL(content))),
            lookupAppLocalizations("de")->profile_migration_dialog_content(
                lookupAppLocalizations("de")->app_title("orv"), 1));
  click(find("default_dialog_submit"));
  EXPECT_EQ(host.openCount(), 0u);
}

class LoginAccessRecovery : public LoginScreenFixture {};

TEST_F(LoginAccessRecovery, SignedOutRouteOpensRecoveryOnceAfterTheFirstSuccess) {
  // Set before start(), since the first check is already made in there and has to stay unanswered.
  holdVersion = true;
  start("/logout/forgot_credentials");
  // A check that was answered with a failure must neither open the recovery dialog nor use up its
  // one opening.
  answerVersion(Json{{"success", false}, {"error-code", 111}});
  EXPECT_EQ(host.openCount(), 0u);
  // The retry makes a new held call, which the next answer then completes.
  click(find("login_version_retry"));
  answerVersion(Json{{"success", true}});
  ASSERT_NE(dialog(), nullptr);
  EXPECT_NE(dialog()->step(), LoginDialogStep::login);
  host.popTop();
  run();
  // A later check of a new environment does not open it again.
  service.setMode(AppMode::test);
  run();
  answerVersion(Json{{"success", true}});
  EXPECT_EQ(host.openCount(), 0u);
}

TEST_F(LoginAccessRecovery, SignedInRouteOpensTheDialogAndReturnsWhenItCloses) {
  start("/login/forgot_credentials");
  ASSERT_NE(dialog(), nullptr);
  EXPECT_NE(dialog()->step(), LoginDialogStep::login);
  // This route shows AccessRecoveryRouteScreen instead of the login screen, and the dialog opens
  // without a version check.
  EXPECT_TRUE(versionCalls.empty());
  host.dismissTop();
  run();
  EXPECT_EQ(host.openCount(), 0u);
  // The place to return to is the "/" that the fixture's route passes to the screen.
  EXPECT_EQ(router->state().matchedLocation, "/");
  EXPECT_TRUE(textShown("Home"));
}

// What the logo shows, by the tenants' own picture sets.
struct LogoCase {
  const char* name;
  BrandingAssets branding;
  Tenant tenant;
  bool dark;
  bool vectorOnly;
  bool lightBacking;
  LoginLogoChoice expected;
};

// Has no dark variants, so dark mode has to make do with the light raster.
BrandingAssets orvAssets() {
  BrandingAssets b;
  b.logo = "orv-logo.svg";
  b.loginLogo = "orv-login-logo.png";
  return b;
}
BrandingAssets plattoraAssets() {
  BrandingAssets b;
  b.logo = "plattora-logo.svg";
  b.logoDark = "plattora-logo-white.svg";
  b.loginLogo = "plattora-login-logo.png";
  b.loginLogoDark = "plattora-login-logo-dark.png";
  return b;
}
// Only a vector logo: a request that allows a raster still ends with the vector one.
BrandingAssets vikAssets() {
  BrandingAssets b;
  b.logo = "vik-logo.svg";
  return b;
}

class LoginLogoChoices : public ::testing::TestWithParam<LogoCase> {};

TEST_P(LoginLogoChoices, PickThePictureForTheMode) {
  const LogoCase& c = GetParam();
  EXPECT_EQ(LoginLogo::choose(c.branding, c.tenant, c.dark, c.vectorOnly, c.lightBacking),
            c.expected)
      << c.name;
}

// The light backing is a request that is met only in dark mode and only where neither a dark
// variant nor recolouring helps. "vik light" and "plattora vector dark" both ask for it and get
// none, while "orv dark" gets it under its light raster. The last row gives vik's pictures to orv:
// it is backed instead of recoloured, so recolouring goes by the tenant and not by the pictures.
INSTANTIATE_TEST_SUITE_P(
    Table, LoginLogoChoices,
    ::testing::Values(LogoCase{"orv light",
                               orvAssets(),
                               Tenant::orv,
                               false,
                               false,
                               false,
                               {"orv-login-logo.png", std::nullopt, false, false}},
                      LogoCase{"orv dark falls back to the light raster",
                               orvAssets(),
                               Tenant::orv,
                               true,
                               false,
                               true,
                               {"orv-login-logo.png", std::nullopt, false, true}},
                      LogoCase{"plattora vector light",
                               plattoraAssets(),
                               Tenant::plattora,
                               false,
                               true,
                               false,
                               {std::nullopt, "plattora-logo.svg", false, false}},
                      LogoCase{"plattora vector dark",
                               plattoraAssets(),
                               Tenant::plattora,
                               true,
                               true,
                               true,
                               {std::nullopt, "plattora-logo-white.svg", false, false}},
                      LogoCase{"plattora raster dark",
                               plattoraAssets(),
                               Tenant::plattora,
                               true,
                               false,
                               false,
                               {"plattora-login-logo-dark.png", std::nullopt, false, false}},
                      LogoCase{"vik light",
                               vikAssets(),
                               Tenant::vik,
                               false,
                               false,
                               true,
                               {std::nullopt, "vik-logo.svg", false, false}},
                      LogoCase{"vik dark is recoloured, not backed",
                               vikAssets(),
                               Tenant::vik,
                               true,
                               false,
                               true,
                               {std::nullopt, "vik-logo.svg", true, false}},
                      LogoCase{"other tenant dark without variants is backed",
                               vikAssets(),
                               Tenant::orv,
                               true,
                               true,
                               true,
                               {std::nullopt, "vik-logo.svg", false, true}}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "orv light"
      // becomes "orv_light". The results must also stay distinct, which matters when a row is
      // added. The cast is needed because isalnum is undefined for negative char values.
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// The tenants' own configurations, as the layouts ask for their logos: orv its raster login logo
// everywhere, plattora its logo and its white logo in dark mode, vik its logo, recoloured in dark
// mode.
TEST(LoginLogoChoicesOfTheTenants, FollowTheirConfiguration) {
  const BrandingAssets& orv = TenantConfig::of(Tenant::orv).branding;
  const BrandingAssets& plattora = TenantConfig::of(Tenant::plattora).branding;
  const BrandingAssets& vik = TenantConfig::of(Tenant::vik).branding;
  struct Case {
    const char* name;
    Tenant tenant;
    bool dark;
    bool vectorOnly;
    bool lightBacking;
    LoginLogoChoice expected;
  };
  // Expected pictures are read from the same configuration that choose() receives. Renaming a
  // picture file leaves this test alone, whereas a different choice between the pictures fails it.
  // "orv dark" expects no backing here because, unlike in the table above, none is asked for.
  const Case cases[] = {
      // The wide layout's logo slot (orv) and the narrow hero's strip.
      {"orv light", Tenant::orv, false, false, false, {orv.loginLogo, std::nullopt, false, false}},
      {"orv dark", Tenant::orv, true, false, false, {orv.loginLogo, std::nullopt, false, false}},
      // The partner layouts ask for the vector logo alone.
      {"plattora light",
       Tenant::plattora,
       false,
       true,
       false,
       {std::nullopt, plattora.logo, false, false}},
      {"plattora dark",
       Tenant::plattora,
       true,
       true,
       false,
       {std::nullopt, plattora.logoDark, false, false}},
      {"vik wide light", Tenant::vik, false, true, false, {std::nullopt, vik.logo, false, false}},
      {"vik wide dark", Tenant::vik, true, true, false, {std::nullopt, vik.logo, true, false}},
      // The narrow layout's logo of vik asks for a raster logo on a light backing: it has none,
      // so the vector logo is recoloured and not laid on white.
      {"vik narrow light", Tenant::vik, false, false, true, {std::nullopt, vik.logo, false, false}},
      {"vik narrow dark", Tenant::vik, true, false, true, {std::nullopt, vik.logo, true, false}},
  };
  for (const Case& c : cases) {
    // All rows run within one test, so the trace adds the row's name to a failure message.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoginLogo::choose(TenantConfig::of(c.tenant).branding, c.tenant, c.dark, c.vectorOnly,
                                c.lightBacking),
              c.expected);
  }
}

}  // namespace
}  // namespace mensalo::testing
