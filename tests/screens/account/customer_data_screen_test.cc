/*
 * Checks the customer data screen in two layers. The plain tests call its static functions, which
 * turn a client, a tenant and a language into lines of text, and compare those word for word. The
 * widget tests then place the whole screen for a signed-in customer and look for some of the same
 * lines and for the cards that lead to changes. Both layers build their client from the map in
 * fullClient, so a change there shows up in several expectations.
 */
#include <gtest/gtest.h>

#include "src/screens/account/customer_data_screen.h"
#include "src/widgets/content_screen.h"
#include "tests/screens/support/account_fixture.h"

namespace mensalo {
namespace {

using test::WidgetTester;
using testing::AccountFixture;

// The last four characters stay readable, and the country code does if the text begins with two
// letters. Spaces and lower case do not matter: "de89 3704 ... 30 00" gives the same as the
// compact form. "X1234" has just one leading letter, so no country is shown. An empty or absent
// IBAN gives no line at all.
TEST(CustomerDataIban, CountryCodeMaskAndTheLastFourCharacters) {
  const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
      {"DE89370400440532013000", "IBAN: DE ** **** **** **** **3000"},
      {"AT611904300234573201", "IBAN: AT ** **** **** **** **3201"},
      {"de89 3704 0044 0532 0130 00", "IBAN: DE ** **** **** **** **3000"},
      {"1234", "IBAN: ** **** **** **** **1234"},
      {"X1234", "IBAN: ** **** **** **** **1234"},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& [iban, shown] : cases) {
    EXPECT_EQ(CustomerDataScreen::maskedIban(iban, nullptr), shown) << iban.value_or("<none>");
  }
}

// Takes the map by value so that a test can pass a literal or a temporary.
Client clientFrom(Json map) {
  return Client::fromMap(map);
}

// A limit is shown as an amount when its status is "resolved"; 12.5 becomes "12,50" with a
// no-break space before the euro sign. A pending status, or a user group without a limit, reads as
// not available, and a client with neither has no limit. For Tenant::plattora there is no line,
// whatever the client holds.
TEST(CustomerDataShopLimit, OneLinePerTenantExceptTheOneWithout) {
  auto de = lookupAppLocalizations("de");
  struct Case {
    Json client;
    Tenant tenant;
    std::optional<std::string> line;
  };
  const Case cases[] = {
      {{{"cashControlLimit", 12.5}, {"cashControlLimitStatus", "resolved"}},
       Tenant::orv,
       "Shop-Limit: 12,50\u00a0€"},
      {{{"cashControlLimit", 12.5}, {"cashControlLimitStatus", "pending"}},
       Tenant::vik,
       "Shop-Limit derzeit nicht verfügbar"},
      {{{"cashControlUserGroup", 3}}, Tenant::orv, "Shop-Limit derzeit nicht verfügbar"},
      {Json::object(), Tenant::vik, "Kein Shop-Limit"},
      {{{"cashControlLimit", 12.5}}, Tenant::plattora, std::nullopt},
      {Json::object(), Tenant::plattora, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CustomerDataScreen::shopLimitLine(clientFrom(c.client), c.tenant, de, "de"), c.line)
        << c.client.dump();
  }
}

// A client with every block the screen prints. The three telephones differ on purpose: a cell
// number, a voice number and one without a type, which is printed without a label.
Json fullClient() {
  return {
      {"id", "client/4711"},
      {"clientGroup", {{"id", "group/7"}, {"name", "7a"}}},
      {"cashControlLimit", 5},
      {"cashControlLimitStatus", "resolved"},
      {"vCard",
       {{"names", {{{"salutation", "Frau"}, {"givenName", "Mia"}, {"surname", "Sommer"}}}},
        {"telephones",
         {{{"type", Json::array({"cell"})}, {"number", "0170 1234567"}},
          {{"type", Json::array({"voice", "home"})}, {"number", "030 123456"}},
          {{"number", "030 999"}}}}}},
      {"registration", {{"startFoodDistribution", "2026-08-03"}}},
      {"invoiceAddress", {{"emails", {{{"email", "eltern@example.org"}}}}}},
      {"bankAccount",
       {{"owner", {{"names", {{{"givenName", "Jan"}, {"surname", "Sommer"}}}}}},
        {"bankName", "Stadtbank"},
        {"iban", "DE89370400440532013000"},
        {"bic", "STADDEXX"}}},
  };
}

// Each language joins a label and its value its own way: French sets a narrow no-break space
// before the colon.
TEST(CustomerDataLines, ClientBillingAndBankCards) {
  struct Case {
    const char* language;
    std::vector<std::string> client;
    std::string billing;
    std::vector<std::string> bank;
  };
  // The euro amount keeps its comma in French too, and names, bank and number groups are the same
  // in both languages; labels, the space before the colon and the date differ.
  const Case cases[] = {
      {"de",
       {"Kundennummer: 4711", "Klasse: 7a", "Frau Mia Sommer", "Handy: 0170 1234567",
        "Telefon: 030 123456", "030 999", "Versorgungsbeginn: 3. August 2026",
        "Shop-Limit: 5,00\u00a0€"},
       "Rechnung an: eltern@example.org",
       {"Jan Sommer", "Stadtbank", "IBAN: DE ** **** **** **** **3000", "BIC: STADDEXX"}},
      {"fr",
       {"Numéro client\u202f: 4711", "Classe\u202f: 7a", "Frau Mia Sommer",
        "Mobile\u202f: 0170 1234567", "Téléphone\u202f: 030 123456", "030 999",
        "Début du service de restauration\u202f: 3 août 2026", "Limite d’achat\u202f: 5,00\u00a0€"},
       "Facture à\u202f: eltern@example.org",
       {"Jan Sommer", "Stadtbank", "IBAN\u202f: DE ** **** **** **** **3000",
        "BIC\u202f: STADDEXX"}},
  };
  User user(UserArgs{.username = "4711"});
  user.client = clientFrom(fullClient());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    auto l10n = lookupAppLocalizations(c.language);
    EXPECT_EQ(CustomerDataScreen::clientLines(user, Tenant::orv, l10n, c.language), c.client);
    // Other tenants show the group's name alone.
    EXPECT_EQ(CustomerDataScreen::clientLines(user, Tenant::vik, l10n, c.language)[1], "7a");
    // An invoice address with only a mail gives the bill-to line alone.
    EXPECT_EQ(CustomerDataScreen::billingLines(*user.client->invoiceAddress, l10n),
              std::vector<std::string>{c.billing});
    EXPECT_EQ(CustomerDataScreen::bankLines(*user.client->bankAccount, l10n), c.bank);
  }
}

class CustomerDataScreenTest : public AccountFixture {};

// First places the screen with nobody signed in, then with a full client, then rebuilds it after
// the groups on offer are gone.
TEST_F(CustomerDataScreenTest, TheCardsOfASignedInCustomerAndNothingWithoutOne) {
  auto& empty = place(new CustomerDataScreen());
  // Either no body or a body without children counts as empty.
  EXPECT_TRUE(empty.body() == nullptr || empty.body()->get_children().empty());

  auto user = signedInCustomer();
  user->client = clientFrom(fullClient());
  settings->users = {user};
  service.upgradeClientGroups = {ClientGroup::fromMap({{"id", "group/8"}, {"name", "8a"}})};
  auto& screen = place(new CustomerDataScreen());
  EXPECT_TRUE(findText("Kundennummer: 4711"));
  EXPECT_TRUE(findText("IBAN: DE ** **** **** **** **3000"));
  // The full IBAN must not turn up beside the masked one.
  EXPECT_FALSE(findText("DE89370400440532013000"));
  EXPECT_TRUE(find("card_button_change_password_card"));
  EXPECT_TRUE(find("card_button_change_client_group_card"));
  WidgetTester::resize(window.gobj(), 900, 1000);
  test::writeSettledPng(root(), "customer_data_screen_light");

  // Without groups to change to, the card is gone after the next sign-in event.
  service.upgradeClientGroups.clear();
  // The build count is compared so that the missing card below is the result of a new build and
  // not of a search in the old one.
  const int before = screen.builds();
  screen.rebuild();
  run();
  EXPECT_GT(screen.builds(), before);
  EXPECT_FALSE(find("card_button_change_client_group_card"));
}

TEST_F(CustomerDataScreenTest, French) {
  ScopedAppLocalizations french{lookupAppLocalizations("fr")};
  // The language code is set along with the localizations, as the lines need both: the one for
  // formats such as the date, the other for the labels.
  settings->languageCode = "fr";
  auto user = signedInCustomer();
  user->client = clientFrom(fullClient());
  place(new CustomerDataScreen());
  EXPECT_TRUE(findText("Numéro client\u202f: " + user->username.value_or("")));
  EXPECT_TRUE(findText("IBAN\u202f: DE ** **** **** **** **3000"));
  WidgetTester::resize(window.gobj(), 900, 1000);
  test::writeSettledPng(root(), "customer_data_screen_fr");
}

TEST_F(CustomerDataScreenTest, Dark) {
  test::useTheme(Brightness::dark);
  auto user = signedInCustomer();
  user->client = clientFrom(fullClient());
  place(new CustomerDataScreen());
  WidgetTester::resize(window.gobj(), 900, 1000);
  test::writeSettledPng(root(), "customer_data_screen_dark");
  // Light is put back so that the dark theme does not carry over into tests that run later in the
  // same process.
  test::useTheme(Brightness::light);
}

}  // namespace
}  // namespace mensalo
