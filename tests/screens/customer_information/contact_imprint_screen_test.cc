/*
 * Tests the contact and imprint screens of the customer information area, from the choice of
 * telephone numbers to the switch of environment hidden behind the imprint's version card. Plain
 * tests call the static helpers for fields, layout widths, copy texts, version lines and offered
 * modes. Fixture tests open a screen in a window, act on widgets found by name or text, and
 * compare what was launched, shown or stored as the service's mode. telephone() and companyWith()
 * build the company data, which the screens combine with a TenantConfig. The switch is driven step
 * by step: ten taps open the dialog, a chosen mode starts a new sign-in, and a held-back reply
 * decides how it ends.
 */
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/label.h>

#include "src/config/tenant_config.h"
#include "src/screens/customer_information/contact_screen.h"
#include "src/screens/customer_information/imprint_mode_dialog.h"
#include "src/screens/customer_information/imprint_screen.h"
#include "src/services/util_service.h"
#include "src/widgets/accessible_name.h"
#include "tests/screens/customer_information/support/information_fixture.h"
#include "tests/services/auth/auth_fixture.h"

namespace mensalo::testing {
namespace {

using test::WidgetTester;

// An empty list of types becomes nullopt, which stands for a telephone stored without types and
// not for one with an empty list.
VCardTelephone telephone(std::vector<std::string> types, std::string number) {
  return VCardTelephone(types.empty() ? std::nullopt : std::optional(types), number);
}

// Builds a company whose name, address, domain and mail address are fixed, so that the tests vary
// just the telephones; a test that needs more, such as a VAT id, sets it on the returned object.
CompanyData companyWith(std::vector<VCardTelephone> telephones) {
  CompanyData company;
  company.companyName = "Mensalo Schulverpflegung GmbH";
  company.domain = "mensalo.example";
  VCardAddress address;
  address.street = "Kantinenweg";
  address.number = "12";
  address.zip = "12345";
  address.place = "Musterstadt";
  company.vCard.addresses.push_back(address);
  VCardEmail email;
  // The blanks around the address are deliberate: the expected texts and mailto links have none,
  // so the screens must trim it.
  email.email = " service@mensalo.example ";
  company.vCard.emails.push_back(email);
  company.vCard.telephones = std::move(telephones);
  return company;
}

// A fax number is never the one called, and the fax rows show the telephone typed as fax.
TEST(ContactTelephones, TheFaxIsNeverTheNumberToCall) {
  // A telephone typed both voice and fax counts as fax and leaves the number to call empty. In the
  // case without types, the untyped 030 1 is chosen over the cell number that follows it.
  struct Case {
    const char* name;
    std::vector<VCardTelephone> telephones;
    std::string contactPhone, contactFax;
    // An absent number is nullopt for the imprint, which lets its resolve() tell it from a given
    // one; the contact fields use an empty text.
    std::optional<std::string> imprintPhone, imprintFax;
  } cases[] = {
      {"voice then fax",
       {telephone({"voice"}, "030 1"), telephone({"fax"}, "030 9")},
       "030 1",
       "030 9",
       "030 1",
       "030 9"},
      {"fax first",
       {telephone({"fax"}, " 030 9 "), telephone({"voice"}, "030 1")},
       "030 1",
       "030 9",
       "030 1",
       " 030 9 "},
      {"only a fax", {telephone({"fax"}, "030 9")}, "", "030 9", std::nullopt, "030 9"},
      {"fax among several types",
       {telephone({"voice", "fax"}, "030 9")},
       "",
       "030 9",
       std::nullopt,
       "030 9"},
      {"without types",
       {telephone({}, "030 1"), telephone({"cell"}, "0170 2")},
       "030 1",
       "",
       "030 1",
       std::nullopt},
      {"none", {}, "", "", std::nullopt, std::nullopt},
  };
  // Both screens read the same company in each round, and the streamed name tells which case
  // failed.
  for (const auto& c : cases) {
    const CompanyData company = companyWith(c.telephones);
    const auto contact = ContactScreen::fieldsFromCompanyData(company);
    EXPECT_EQ(contact.phone, c.contactPhone) << c.name;
    EXPECT_EQ(contact.fax, c.contactFax) << c.name;
    const auto imprint = ImprintScreen::fieldsFromCompanyData(company);
    EXPECT_EQ(imprint.phone, c.imprintPhone) << c.name;
    EXPECT_EQ(imprint.fax, c.imprintFax) << c.name;
  }
}

TEST(ContactFields, TheCompanyCardAndItsEmptyTextsStayTheCompanys) {
  test::initComponentTests();
  const TenantConfig& config = TenantConfig::of(Tenant::orv);
  auto screen = ContactScreen::fromCompanyData(companyWith({}), config);
  EXPECT_FALSE(screen->useTenantServiceCenters);
  EXPECT_EQ(screen->address, "Mensalo Schulverpflegung GmbH\nKantinenweg 12\n12345 Musterstadt");
  EXPECT_EQ(screen->email, "service@mensalo.example");
  EXPECT_EQ(screen->website, "mensalo.example");
  // resolve() receives the tenant's configuration and still leaves the numbers empty, because a
  // field taken from the company counts as given even when it has no text.
  const ResolvedContact shown = screen->resolve(config);
  // No telephone in the company data: the tenant's number does not stand in.
  EXPECT_EQ(shown.phone, "");
  EXPECT_EQ(shown.fax, "");
  const auto centers = screen->resolveServiceCenters(config);
  ASSERT_EQ(centers.size(), 1u);
  EXPECT_EQ(centers[0].name, "Mensalo Schulverpflegung GmbH");

  // The tenant that always shows its own service centres does so with company data too.
  const TenantConfig& vik = TenantConfig::of(Tenant::vik);
  // The same company data as above, so the differing flag can come from the tenant alone.
  auto own = ContactScreen::fromCompanyData(companyWith({}), vik);
  EXPECT_TRUE(own->useTenantServiceCenters);
  EXPECT_EQ(own->resolveServiceCenters(vik).size(), vik.company.serviceCenters.size());
}

TEST(ContactLayout, TwoColumnsFromExactly900) {
  using L = ContactScreen::Layout;
  // 900 itself already counts as wide. The second argument overrules the width: with false there
  // is one column even at 1400.
  EXPECT_EQ(ContactScreen::layoutFor(900, true), L::row);
  EXPECT_EQ(ContactScreen::layoutFor(899, true), L::column);
  EXPECT_EQ(ContactScreen::layoutFor(1400, false), L::single);
  // Shows the lower bound, a value in between and the upper bound: 600 is raised to 280, 1000
  // gives 330 and 2000 is limited to 360.
  EXPECT_EQ(ContactScreen::generalCardWidth(600), 280);
  EXPECT_EQ(ContactScreen::generalCardWidth(1000), 330);
  EXPECT_EQ(ContactScreen::generalCardWidth(2000), 360);
}

TEST(ContactCopy, EntriesAndTheFullTextLeaveOutWhatIsEmpty) {
  const std::vector<std::string> labels = {"Telefon", "E-Mail", "Fax", "Adresse"};
  // Fourth value, the mail address, is empty; the entries and the full text must both skip it
  // without leaving a label behind.
  ContactServiceCenter center{"Servicecenter Nord", "", "030 1", "", "030 9", "Hafen 3"};
  auto entries = ContactScreen::copyEntries(center, labels, nullptr);
  // The size is asserted because the entries are indexed below: 0 is the full text, 1 the
  // telephone, 2 the fax and 3 the address.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0],
            CopyEntry("Alle Details",
                      "Servicecenter Nord\nTelefon: 030 1\nFax: 030 9\nAdresse: Hafen 3"));
  EXPECT_EQ(entries[1].first, "Telefon");
  // The full text joins each label and its value as the language does.
  auto fr = lookupAppLocalizations("fr");
  // With the French texts the colon follows a narrow no-break space (U+202F); with nullptr, as
  // above, it follows the label directly.
  EXPECT_EQ(ContactScreen::buildCopyText(center, {"Téléphone", "E-mail", "Fax", "Adresse"},
                                         fr.get()),
            "Servicecenter Nord\nTéléphone\u202f: 030 1\nFax\u202f: 030 9\nAdresse\u202f: Hafen 3");
  EXPECT_EQ(entries[2].first, "Fax");
  EXPECT_EQ(entries[3].first, "Adresse");
}

class ContactScreenTest : public InformationScreenFixture<AuthFixture> {};

TEST_F(ContactScreenTest, CallsWritesAndCopiesThroughTheServiceCentreCard) {
  // Fax before voice, so the tel: link expected below proves that the type is looked at and not
  // the position.
  CompanyData company = companyWith(
      {telephone({"fax"}, "+49 (0) 123 4567-899"), telephone({"voice"}, "+49 (0) 123 4567-890")});
  auto& screen = open(ContactScreen::fromCompanyData(company, TenantConfig::of(Tenant::orv)), 1400);
  EXPECT_EQ(screen.builtLayout(), ContactScreen::Layout::row);
  // The general card takes a third of the width (at most 360), the service centres the rest.
  const auto body = test::boundsIn(named("contact_body"), GTK_WIDGET(window));
  const auto general = test::boundsIn(named("contact_general_card"), GTK_WIDGET(window));
  const auto centers = test::boundsIn(named("contact_service_centers"), GTK_WIDGET(window));
  // The card's width is recomputed from the measured body, so the test holds whatever margins lie
  // between window and body.
  EXPECT_EQ(general.width, ContactScreen::generalCardWidth(body.width));
  EXPECT_EQ(general.x + general.width, body.x + body.width);
  EXPECT_EQ(centers.width, body.width - ContactScreen::kGap - general.width);
  EXPECT_TRUE(textShown("Allgemeiner Kontakt"));
  EXPECT_TRUE(textShown("mensalo.example"));
  tap("contact_call_0");
  tap("contact_email_0");
  // The number to dial loses its blanks, hyphen and "(0)", while the clipboard check further down
  // expects it as it was written.
  EXPECT_EQ(launched(),
            (std::vector<std::string>{"tel:+491234567890", "mailto:service@mensalo.example"}));
  snapshots("contact_screen_company");

  tap("contact_copy_0");
  ASSERT_TRUE(named("copy_options_sheet"));
  WidgetTester::writePng(GTK_WIDGET(window), "contact_screen_copy_sheet");
  // Entry 0 is the full text, so the telephone is option 1.
  tap("copy_option_1");
  EXPECT_FALSE(named("copy_options_sheet") && WidgetTester::isShown(named("copy_options_sheet")));
  EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), "+49 (0) 123 4567-890");
  EXPECT_EQ(screen.snackBarText(), "Telefon kopiert");
  // Stops one millisecond short of the snack bar's time, so that the last millisecond alone makes
  // the difference.
  advanceClock(ContactScreen::kSnackBarMs - 1);
  EXPECT_EQ(screen.snackBarText(), "Telefon kopiert");
  advanceClock(1);
  EXPECT_EQ(screen.snackBarText(), "");
}

// Passing nullopt for the company makes the screen show the tenant's own centres, and 760 is under
// the limit of 900 for two columns.
TEST_F(ContactScreenTest, TheTenantsServiceCentresStackOnANarrowWindow) {
  auto& screen =
      open(ContactScreen::fromCompanyData(std::nullopt, TenantConfig::of(Tenant::orv)), 760, 900);
  EXPECT_EQ(screen.builtLayout(), ContactScreen::Layout::column);
  EXPECT_TRUE(named("contact_center_card_1"));
  // The general card stands above the service centres.
  EXPECT_LT(test::boundsIn(named("contact_general_card"), GTK_WIDGET(window)).y,
            test::boundsIn(named("contact_center_card_0"), GTK_WIDGET(window)).y);
  snapshots("contact_screen_tenant_narrow");
}

TEST_F(ContactScreenTest, ACentreWithoutMailAddressHasADisabledMailButton) {
  // Sets the fields by hand: the empty mail address is a given value, so the tenant's address does
  // not fill it in.
  ContactScreen::Fields onlyPhone;
  onlyPhone.phone = "030 1234";
  onlyPhone.email = "";  // an empty text, not the tenant's address
  auto& screen = open(std::make_unique<ContactScreen>(onlyPhone));
  (void)screen;
  GtkWidget* mail = named("contact_email_0");
  ASSERT_TRUE(mail);
  // No tap action: the button takes no focus and opens nothing.
  EXPECT_FALSE(gtk_widget_get_can_focus(mail));
  // Tapped in spite of being disabled, to show that the button has no action and not just no
  // focus.
  test::WidgetTester::tap(mail);
  settle();
  EXPECT_TRUE(launched().empty());
  EXPECT_TRUE(gtk_widget_get_can_focus(named("contact_call_0")));
  EXPECT_EQ(accessibleName(*Glib::wrap(named("contact_call_0"))), "Anrufen!, 030 1234");
}

TEST(ImprintText, TheVersionLinesAndTheHostOfASection) {
  // The text before the first plus is the version and the text after the last plus is the build:
  // "1.0+rc+7" gives 1.0 and 7, and rc is dropped. Without a plus the whole string serves as both.
  EXPECT_EQ(ImprintScreen::versionText("2.4.1+318", "Build", "Produktion", nullptr),
            "2.4.1\nBuild: 318\nProduktion");
  EXPECT_EQ(ImprintScreen::versionText("2.4.1", "Build", "Test", nullptr),
            "2.4.1\nBuild: 2.4.1\nTest");
  EXPECT_EQ(ImprintScreen::versionText("1.0+rc+7", "Build", "Entwicklung", nullptr),
            "1.0\nBuild: 7\nEntwicklung");
  auto fr = lookupAppLocalizations("fr");
  EXPECT_EQ(ImprintScreen::versionText("2.4.1+318", fr->screen_imprint_build_label(),
                                       fr->app_mode_name_production(), fr.get()),
            "2.4.1\nCompilation\u202f: 318\nProduction");
  // The host is cut out between the scheme and the path with its query; a text that is a bare host
  // comes back unchanged.
  EXPECT_EQ(ImprintScreen::hostOf("https://www.vik.example/impressum?x=1"), "www.vik.example");
  EXPECT_EQ(ImprintScreen::hostOf("www.vik.example"), "www.vik.example");
}

TEST(ImprintModes, OfferedAreTheOtherEnvironmentsButNeverTheUnitTestOne) {
  using M = AppMode;
  // The order production, test, local stays fixed and the current mode is taken out. The unit test
  // mode is not among the three, so when it is current all of them are offered.
  EXPECT_EQ(ImprintModeDialog::offeredModes(M::production), (std::vector<M>{M::test, M::local}));
  EXPECT_EQ(ImprintModeDialog::offeredModes(M::local), (std::vector<M>{M::production, M::test}));
  EXPECT_EQ(ImprintModeDialog::offeredModes(M::unitTest),
            (std::vector<M>{M::production, M::test, M::local}));
}

class ImprintScreenTest : public InformationScreenFixture<AuthFixture> {
 public:
  // Taps the version card the given number of times; the count is kept by the screen, so taps from
  // several calls add up.
  void tapVersion(int times) {
    // The version card is the last one: scrolled into view first.
    GtkAdjustment* scroll = gtk_scrolled_window_get_vadjustment(
        GTK_SCROLLED_WINDOW(named("content_screen_scroll_view")));
    // GTK limits the value to the upper end less one page, so asking for the upper end scrolls
    // right to the bottom.
    gtk_adjustment_set_value(scroll, gtk_adjustment_get_upper(scroll));
    settle();
    for (int i = 0; i < times; ++i) {
      // The card is looked up by its key for each tap and the window settles in between, so that a
      // tap meets the card as it stands after the one before.
      WidgetTester::tap(named(ImprintScreen::kEnvironmentSelectorKey));
      settle();
    }
  }
  bool dialogOpen() { return named("imprint_mode_dialog") != nullptr && topDialog() != nullptr; }
};

TEST_F(ImprintScreenTest, TheCompanysImprintFallsBackToTheTenantPartByPart) {
  CompanyData company = companyWith({telephone({"voice"}, "+49 123 45")});
  // The one legal detail the company brings itself; it must win over the tenant's VAT id below.
  company.ustId = "DE111";
  auto& screen = open(ImprintScreen::fromCompanyData(company, TenantConfig::of(Tenant::orv)));
  const ResolvedImprint shown = screen.resolve(TenantConfig::of(Tenant::orv));
  EXPECT_EQ(shown.phone, "+49 123 45");
  // One telephone only: the fax row shows the tenant's fax.
  EXPECT_EQ(shown.fax, TenantConfig::of(Tenant::orv).imprint.fax);
  EXPECT_EQ(shown.vatId, "DE111");
  // The register court comes out empty here, while the representative is taken from the tenant's
  // manager.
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
  // Nine taps must do nothing and the tenth opens the dialog. After closing, nine more do nothing
  // again and the twentieth tap opens it once more.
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
  tapVersion(9);
  EXPECT_FALSE(dialogOpen());
  tapVersion(1);
  EXPECT_TRUE(dialogOpen());
}

TEST_F(ImprintScreenTest, AFailedSwitchSaysSoAndStaysInTheChosenEnvironment) {
  auto user = signedInCustomer();
  // The profile has to be in the settings before the switch, as the switch signs the stored
  // profile in again.
  settings->users.push_back(user);
  auto& screen = open(std::make_unique<ImprintScreen>());
  std::vector<Reply> clients;
  // The reply is stored and not answered, which holds the switch in mid-progress until the test
  // decides. The handler keeps a reference to clients, so the vector has to live as long as
  // requests can arrive.
  answer("get.caller.client", [&](const Ctx&, Reply r) { clients.push_back(r); });
  tapVersion(10);
  ASSERT_TRUE(dialogOpen());
  tap("imprint_mode_test");
  // Waits up to 20 steps of 100 ms of test time, two seconds in all, and stops as soon as the
  // request is there.
  for (int i = 0; i < 20 && clients.empty(); ++i)
    advanceClock(100);
  // Exactly one request is expected, and front() below relies on it.
  ASSERT_EQ(clients.size(), 1u);
  // While the profile signs in again the progress stays, whatever the user presses.
  ASSERT_TRUE(named("imprint_environment_switching"));
  test::writeCheckedPng(GTK_WIDGET(window), "imprint_environment_switching");
  WidgetTester::activate(window);
  // Escape is the key that normally closes a GTK dialog; the progress must withstand it while the
  // sign-in is pending.
  WidgetTester::pressKey(window, GDK_KEY_Escape);
  settle();
  EXPECT_TRUE(named("imprint_environment_switching"));

  // Fails the held request, which ends the wait; the error text then appears within the next two
  // seconds of test time.
  clients.front()->error("wamp.error.runtime_error");
  for (int i = 0; i < 20 && !textShown(texts->screen_imprint_dialog_mode_switch_error()); ++i)
    advanceClock(100);
  EXPECT_TRUE(textShown(texts->screen_imprint_dialog_mode_switch_error()));
  EXPECT_FALSE(named("imprint_environment_switching"));
  // The failed sign-in does not undo the choice: the mode stays on test.
  EXPECT_EQ(service.mode(), AppMode::test);
  // The version card names the environment now in use.
  EXPECT_TRUE(WidgetTester::findByText(
      GTK_WIDGET(window),
      ImprintScreen::versionText(screen.appVersion(), "Build", texts->app_mode_name_test(),
                                 texts.get())));
}

TEST_F(ImprintScreenTest, TheTenantsSectionsShowEvenWithCompanyData) {
  // The provider's tenant is set before the screen opens, to match the configuration passed in the
  // next line.
  provider->tenant = Tenant::vik;
  open(ImprintScreen::fromCompanyData(companyWith({}), TenantConfig::of(Tenant::vik)));
  // Index 1 asks for at least two section cards, and these take the place of the company card
  // although company data was given.
  EXPECT_TRUE(named("imprint_section_card_1"));
  EXPECT_FALSE(named("imprint_company_card"));
  EXPECT_TRUE(textShown("Technischer Dienstleister"));
  EXPECT_TRUE(textShown("www.vik.example"));
  test::writeCheckedPng(GTK_WIDGET(window), "imprint_screen_vik_light");
}

}  // namespace
}  // namespace mensalo::testing
