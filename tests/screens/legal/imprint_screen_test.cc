/*
 * Checks the imprint screen in two layers: static helpers that turn plain strings and modes into
 * text or lists, and the built screen inside a window, driven by taps. The fixture opens a screen,
 * finds widgets by name and records which links were launched. The environment switch is followed
 * from the tapped version card through its dialog to the signing in again, whose reply the test
 * holds back so that it can look at the state in between. Waiting is done on a clock the test
 * advances itself.
 */
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include "src/config/tenant_config.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/screens/legal/imprint_mode_dialog.h"
#include "src/screens/legal/imprint_screen.h"
#include "tests/screens/support/information_fixture.h"
#include "tests/services/auth/auth_fixture.h"

namespace mensalo::testing {
namespace {

using test::WidgetTester;

TEST(ImprintText, TheVersionLinesAndTheHostOfASection) {
  // The text before the first plus is the version and the text after the last plus is the build,
  // so 1.0+rc+7 below gives 1.0 and build 7, and the rc in the middle is dropped.
  EXPECT_EQ(ImprintScreen::versionText("2.4.1+318", "Build", "Produktion", nullptr),
            "2.4.1\nBuild: 318\nProduktion");
  // Without a plus the whole version stands in as the build number, so the build line is not left
  // empty.
  EXPECT_EQ(ImprintScreen::versionText("2.4.1", "Build", "Test", nullptr),
            "2.4.1\nBuild: 2.4.1\nTest");
  EXPECT_EQ(ImprintScreen::versionText("1.0+rc+7", "Build", "Entwicklung", nullptr),
            "1.0\nBuild: 7\nEntwicklung");
  auto fr = lookupAppLocalizations("fr");
  // Passing the French catalogue also changes the separator: a narrow no-break space comes before
  // the colon. A null catalogue gives the plain colon.
  EXPECT_EQ(ImprintScreen::versionText("2.4.1+318", fr->screen_imprint_build_label(),
                                       fr->app_mode_name_production(), fr.get()),
            "2.4.1\nCompilation\u202f: 318\nProduction");
  // Scheme, path and query are cut off; the next line shows that a bare host passes unchanged.
  EXPECT_EQ(ImprintScreen::hostOf("https://www.vik.example/impressum?x=1"), "www.vik.example");
  EXPECT_EQ(ImprintScreen::hostOf("www.vik.example"), "www.vik.example");
}

TEST(ImprintModes, OfferedAreTheOtherEnvironmentsButNeverTheUnitTestOne) {
  using M = AppMode;
  // The vectors compare in order as well. The offer is production, test, local without the current
  // mode; from unitTest there is nothing to leave out, so three remain.
  EXPECT_EQ(ImprintModeDialog::offeredModes(M::production), (std::vector<M>{M::test, M::local}));
  EXPECT_EQ(ImprintModeDialog::offeredModes(M::local), (std::vector<M>{M::production, M::test}));
  EXPECT_EQ(ImprintModeDialog::offeredModes(M::unitTest),
            (std::vector<M>{M::production, M::test, M::local}));
}

class ImprintScreenTest : public InformationScreenFixture<AuthFixture> {
 public:
  // The card is looked up by name again for each tap, and the screen settles in between, so a tap
  // does not rely on a widget pointer from before the previous one.
  void tapVersion(int times) {
    // The version card is the last one: scrolled into view first.
    GtkAdjustment* scroll = gtk_scrolled_window_get_vadjustment(
        GTK_SCROLLED_WINDOW(named("content_screen_scroll_view")));
    // GTK limits the value to the upper bound less the page size, so asking for the upper bound
    // lands exactly at the end.
    gtk_adjustment_set_value(scroll, gtk_adjustment_get_upper(scroll));
    settle();
    for (int i = 0; i < times; ++i) {
      WidgetTester::tap(named(ImprintScreen::kEnvironmentSelectorKey));
      settle();
    }
  }
  bool dialogOpen() { return named("imprint_mode_dialog") != nullptr && topDialog() != nullptr; }
};

TEST_F(ImprintScreenTest, TheCompanysImprintFallsBackToTheTenantPartByPart) {
  // The company brings one voice telephone and, on the next line, a VAT number. What it lacks,
  // such as fax and manager, has to come from the tenant.
  CompanyData company = companyWith({telephone({"voice"}, "+49 123 45")});
  company.ustId = "DE111";
  auto& screen = open(ImprintScreen::fromCompanyData(company, TenantConfig::of(Tenant::orv)));
  const ResolvedImprint shown = screen.resolve(TenantConfig::of(Tenant::orv));
  EXPECT_EQ(shown.phone, "+49 123 45");
  // One telephone only: the fax row shows the tenant's fax.
  EXPECT_EQ(shown.fax, TenantConfig::of(Tenant::orv).imprint.fax);
  EXPECT_EQ(shown.vatId, "DE111");
  EXPECT_EQ(shown.registerCourt, "");
  EXPECT_EQ(shown.representative, TenantConfig::of(Tenant::orv).imprint.manager);
  EXPECT_TRUE(textShown("mensalo.example"));
  // The web site without its scheme opens as https, the mail address as a mailto link.
  WidgetTester::tap(WidgetTester::findByText(GTK_WIDGET(window), "mensalo.example"));
  WidgetTester::tap(WidgetTester::findByText(GTK_WIDGET(window), "service@mensalo.example"));
  settle();
  EXPECT_EQ(launched(), (std::vector<std::string>{"https://mensalo.example",
                                                  "mailto:service@mensalo.example"}));
  snapshots("imprint_screen_company");
}

TEST_F(ImprintScreenTest, EveryTenthTapOnTheVersionOpensTheEnvironmentSwitch) {
  open(std::make_unique<ImprintScreen>());
  // Nine taps are one short of the threshold, which pins the dialog to the tenth and not to an
  // earlier one.
  tapVersion(9);
  EXPECT_FALSE(dialogOpen());
  tapVersion(1);
  ASSERT_TRUE(dialogOpen());
  // In production the dialog offers the test and the local environment, and the notice.
  EXPECT_FALSE(named("imprint_mode_production"));
  EXPECT_TRUE(named("imprint_mode_test"));
  EXPECT_TRUE(named("imprint_mode_local"));
  EXPECT_TRUE(textShown("Show service modal"));
  EXPECT_TRUE(textShown(texts->app_mode_description_test()));
  test::writeCheckedPng(GTK_WIDGET(window), "imprint_mode_dialog");
  click("imprint_mode_close");
  EXPECT_FALSE(dialogOpen());
  // The count goes on in tens after the dialog was closed: taps 10 to 18 do nothing and tap 20
  // opens it again.
  tapVersion(9);
  EXPECT_FALSE(dialogOpen());
  tapVersion(1);
  EXPECT_TRUE(dialogOpen());
}

TEST_F(ImprintScreenTest, AFailedSwitchSaysSoAndStaysInTheChosenEnvironment) {
  auto user = signedInCustomer();
  // The customer has to be among the stored users before the switch, which then leads to the
  // client request held back below.
  settings->users.push_back(user);
  auto& screen = open(std::make_unique<ImprintScreen>());
  std::vector<Reply> clients;
  // The handler stores the reply object without answering, so the sign-in stays pending until the
  // test fails it by hand.
  answer("get.caller.client", [&](const Ctx&, Reply r) { clients.push_back(r); });
  tapVersion(10);
  ASSERT_TRUE(dialogOpen());
  tap("imprint_mode_test");
  // Waits at most 20 steps of 100 ms. The assertion after the loop guards the later front(), which
  // needs a stored reply.
  for (int i = 0; i < 20 && clients.empty(); ++i)
    advanceClock(100);
  ASSERT_EQ(clients.size(), 1u);
  // While the profile signs in again the progress stays, whatever the user presses.
  ASSERT_TRUE(named("imprint_environment_switching"));
  test::writeCheckedPng(GTK_WIDGET(window), "imprint_environment_switching");
  // Neither activating the window nor Escape may take the progress away while the reply is
  // outstanding.
  WidgetTester::activate(window);
  WidgetTester::pressKey(window, GDK_KEY_Escape);
  settle();
  EXPECT_TRUE(named("imprint_environment_switching"));

  // Fails the held request, which lets the switch finish with its error message.
  clients.front()->error("wamp.error.runtime_error");
  for (int i = 0; i < 20 && !textShown(texts->screen_imprint_dialog_mode_switch_error()); ++i)
    advanceClock(100);
  EXPECT_TRUE(textShown(texts->screen_imprint_dialog_mode_switch_error()));
  EXPECT_FALSE(named("imprint_environment_switching"));
  // The failed sign-in does not roll the mode back: the service is in test although the screen was
  // opened in production.
  EXPECT_EQ(service.mode(), AppMode::test);
  // The version card names the environment now in use.
  EXPECT_TRUE(WidgetTester::findByText(
      GTK_WIDGET(window),
      ImprintScreen::versionText(screen.appVersion(), "Build", texts->app_mode_name_test(),
                                 texts.get())));
}

TEST_F(ImprintScreenTest, TheTenantsSectionsShowEvenWithCompanyData) {
  // The provider's tenant is set before the screen is built, and it matches the configuration
  // handed to the screen.
  provider->tenant = Tenant::vik;
  open(ImprintScreen::fromCompanyData(companyWith({}), TenantConfig::of(Tenant::vik)));
  // This tenant has sections of its own, and they take the place of the company card even though
  // company data was passed in.
  EXPECT_TRUE(named("imprint_section_card_1"));
  EXPECT_FALSE(named("imprint_company_card"));
  EXPECT_TRUE(textShown("Technischer Dienstleister"));
  EXPECT_TRUE(textShown("www.vik.example"));
  test::writeCheckedPng(GTK_WIDGET(window), "imprint_screen_vik_light");
}

}  // namespace
}  // namespace mensalo::testing
