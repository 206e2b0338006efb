/*
 * Tests the contact screen, and the imprint screen where both read the same company telephones.
 * The plain tests follow the data without opening a window: company data becomes fields, resolve()
 * and resolveServiceCenters() combine these with a tenant's configuration, shownCenter() fills in
 * a centre's fax, and copyEntries() turns the result into texts to copy. The fixture tests open
 * the finished screen in a window of a given width, tap widgets by name and compare what was
 * launched, copied or shown. Time moves by advanceClock() there, so the snack bar's end can be
 * checked to the millisecond.
 */
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/label.h>

#include "src/config/tenant_config.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/screens/contact/contact_screen.h"
#include "src/screens/legal/imprint_screen.h"
#include "src/services/util_service.h"
#include "src/widgets/accessible_name.h"
#include "tests/screens/support/information_fixture.h"
#include "tests/services/auth/auth_fixture.h"

namespace mensalo::testing {
namespace {

using test::WidgetTester;

// A fax number is never the one called, and the fax rows show the telephone typed as fax.
TEST(ContactTelephones, TheFaxIsNeverTheNumberToCall) {
  // The two screens get separate expectations because they differ in two ways. The contact screen
  // trims a number and the imprint keeps it as stored, so " 030 9 " is expected as "030 9" in one
  // and unchanged in the other.
  struct Case {
    const char* name;
    std::vector<VCardTelephone> telephones;
    std::string contactPhone, contactFax;
    // Here nullopt means the company has no such number; the contact fields above say the same
    // with an empty text.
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
  for (const auto& c : cases) {
    // One company feeds both screens, so a changed rule for telling fax from voice shows up in
    // both. The case name is added to the message because the loop goes on after a failed EXPECT.
    const CompanyData company = companyWith(c.telephones);
    const auto contact = ContactScreen::fieldsFromCompanyData(company);
    EXPECT_EQ(contact.phone, c.contactPhone) << c.name;
    EXPECT_EQ(contact.fax, c.contactFax) << c.name;
    const auto imprint = ImprintScreen::fieldsFromCompanyData(company);
    EXPECT_EQ(imprint.phone, c.imprintPhone) << c.name;
    EXPECT_EQ(imprint.fax, c.imprintFax) << c.name;
  }
}

// The flag useTenantServiceCenters decides where the centres come from: when false, a single
// centre is made from the company; when true, the tenant's configured list is used.
TEST(ContactFields, TheCompanyCardAndItsEmptyTextsStayTheCompanys) {
  test::initComponentTests();
  const TenantConfig& config = TenantConfig::of(Tenant::orv);
  auto screen = ContactScreen::fromCompanyData(companyWith({}), config);
  EXPECT_FALSE(screen->useTenantServiceCenters);
  EXPECT_EQ(screen->address, "Mensalo Schulverpflegung GmbH\nKantinenweg 12\n12345 Musterstadt");
  EXPECT_EQ(screen->email, "service@mensalo.example");
  EXPECT_EQ(screen->website, "mensalo.example");
  const ResolvedContact shown = screen->resolve(config);
  // No telephone in the company data: the tenant's number does not stand in.
  EXPECT_EQ(shown.phone, "");
  EXPECT_EQ(shown.fax, "");
  const auto centers = screen->resolveServiceCenters(config);
  // Must be an ASSERT, since the next line indexes the vector.
  ASSERT_EQ(centers.size(), 1u);
  EXPECT_EQ(centers[0].name, "Mensalo Schulverpflegung GmbH");

  // The tenant that always shows its own service centres does so with company data too.
  const TenantConfig& vik = TenantConfig::of(Tenant::vik);
  auto own = ContactScreen::fromCompanyData(companyWith({}), vik);
  EXPECT_TRUE(own->useTenantServiceCenters);
  // Compared with the configuration rather than a fixed number, so adding a centre to the tenant
  // does not break the test.
  EXPECT_EQ(own->resolveServiceCenters(vik).size(), vik.company.serviceCenters.size());
}

// A configured service centre's own fax comes before the page's; one without a fax shows the
// page's. It is copied, never dialled.
TEST(ContactFields, AServiceCentresOwnFaxComesFirst) {
  test::initComponentTests();
  // Taken by value, unlike the reference in the test above, because the next lines overwrite the
  // fax and the centres for this test alone.
  TenantConfig config = TenantConfig::of(Tenant::orv);
  config.company.publicContact.fax = "030 99";
  // The third to fifth values are telephone, mail address and fax. Nord's fax has blanks around it
  // to show that it is trimmed, and Süd's is empty so that the page's fax has to step in.
  config.company.serviceCenters = {{"Nord", "", "030 10", "nord@mensalo.example", " 030 77 ", ""},
                                   {"Süd", "", "030 20", "sued@mensalo.example", "", ""}};
  // Without company data the screen takes the tenant's centres, which the next line requires
  // before they are compared.
  auto screen = ContactScreen::fromCompanyData(std::nullopt, config);
  ASSERT_TRUE(screen->useTenantServiceCenters);
  const ResolvedContact resolved = screen->resolve(config);
  const auto centers = screen->resolveServiceCenters(config);
  ASSERT_EQ(centers.size(), 2u);
  EXPECT_EQ(ContactScreen::shownCenter(centers[0], resolved).fax, "030 77");
  // Süd's own fax is empty, so shownCenter() takes 030 99 from the resolved page contact, which
  // came from publicContact.
  EXPECT_EQ(ContactScreen::shownCenter(centers[1], resolved).fax, "030 99");
  const auto entries = ContactScreen::copyEntries(ContactScreen::shownCenter(centers[0], resolved),
                                                  {"Telefon", "E-Mail", "Fax", "Adresse"}, nullptr);
  // Searched for instead of indexed, because an entry's position depends on how many values before
  // it are empty.
  EXPECT_NE(std::find(entries.begin(), entries.end(), CopyEntry("Fax", "030 77")), entries.end());
}

TEST(ContactLayout, TwoColumnsFromExactly900) {
  using L = ContactScreen::Layout;
  // The limit is inclusive: 900 gives two columns and 899 stacks them. With false as second
  // argument the result is single, even at 1400.
  EXPECT_EQ(ContactScreen::layoutFor(900, true), L::row);
  EXPECT_EQ(ContactScreen::layoutFor(899, true), L::column);
  EXPECT_EQ(ContactScreen::layoutFor(1400, false), L::single);
  // The card's width is held between 280 and 360: a third of 600 would be 200 and is raised to
  // 280, 2000 is cut to 360, and 1000 lies between the bounds and gives 330.
  EXPECT_EQ(ContactScreen::generalCardWidth(600), 280);
  EXPECT_EQ(ContactScreen::generalCardWidth(1000), 330);
  EXPECT_EQ(ContactScreen::generalCardWidth(2000), 360);
}

TEST(ContactCopy, EntriesAndTheFullTextLeaveOutWhatIsEmpty) {
  const std::vector<std::string> labels = {"Telefon", "E-Mail", "Fax", "Adresse"};
  // The mail address, fourth value, is left empty on purpose, and the labels above are matched to
  // the values by position.
  ContactServiceCenter center{"Servicecenter Nord", "", "030 1", "", "030 9", "Hafen 3"};
  auto entries = ContactScreen::copyEntries(center, labels, nullptr);
  // Four entries: the full text, then telephone, fax and address. The empty mail address gets no
  // entry, so Fax moves up to index 2.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0],
            CopyEntry("Alle Details",
                      "Servicecenter Nord\nTelefon: 030 1\nFax: 030 9\nAdresse: Hafen 3"));
  EXPECT_EQ(entries[1].first, "Telefon");
  // The full text joins each label and its value as the language does.
  auto fr = lookupAppLocalizations("fr");
  // French puts a narrow no-break space (U+202F) before the colon, while the call above with
  // nullptr joins with a plain colon and space. The mail label is passed too but does not appear,
  // as its value is empty.
  EXPECT_EQ(
      ContactScreen::buildCopyText(center, {"Téléphone", "E-mail", "Fax", "Adresse"}, fr.get()),
      "Servicecenter Nord\nTéléphone\u202f: 030 1\nFax\u202f: 030 9\nAdresse\u202f: Hafen 3");
  EXPECT_EQ(entries[2].first, "Fax");
  EXPECT_EQ(entries[3].first, "Adresse");
}

class ContactScreenTest : public InformationScreenFixture<AuthFixture> {};

TEST_F(ContactScreenTest, CallsWritesAndCopiesThroughTheServiceCentreCard) {
  // The fax comes first in the list, so code that simply dialled the first number would fail here.
  CompanyData company = companyWith(
      {telephone({"fax"}, "+49 (0) 123 4567-899"), telephone({"voice"}, "+49 (0) 123 4567-890")});
  auto& screen = open(ContactScreen::fromCompanyData(company, TenantConfig::of(Tenant::orv)), 1400);
  EXPECT_EQ(screen.builtLayout(), ContactScreen::Layout::row);
  // The general card takes a third of the width (at most 360), the service centres the rest.
  const auto body = test::boundsIn(named("contact_body"), GTK_WIDGET(window));
  const auto general = test::boundsIn(named("contact_general_card"), GTK_WIDGET(window));
  const auto centers = test::boundsIn(named("contact_service_centers"), GTK_WIDGET(window));
  // Measured from the body and not from the window's 1400, because the breakpoint function works
  // on the width the cards really get.
  EXPECT_EQ(general.width, ContactScreen::generalCardWidth(body.width));
  // Equal right edges show that the general card is the right-hand column.
  EXPECT_EQ(general.x + general.width, body.x + body.width);
  EXPECT_EQ(centers.width, body.width - ContactScreen::kGap - general.width);
  EXPECT_TRUE(textShown("Allgemeiner Kontakt"));
  EXPECT_TRUE(textShown("mensalo.example"));
  tap("contact_call_0");
  tap("contact_email_0");
  // The link drops blanks, hyphens and the bracketed trunk zero: "+49 (0) 123 4567-890" becomes
  // +491234567890. Comparing the whole list also shows that nothing else was opened.
  EXPECT_EQ(launched(),
            (std::vector<std::string>{"tel:+491234567890", "mailto:service@mensalo.example"}));
  snapshots("contact_screen_company");

  tap("contact_copy_0");
  ASSERT_TRUE(named("copy_options_sheet"));
  WidgetTester::writePng(GTK_WIDGET(window), "contact_screen_copy_sheet");
  // Option 1 is the telephone; option 0 holds the full text, in the order copyEntries() builds
  // them.
  tap("copy_option_1");
  // The sheet may be destroyed or merely hidden after the choice; both count as closed.
  EXPECT_FALSE(named("copy_options_sheet") && WidgetTester::isShown(named("copy_options_sheet")));
  // The copied number keeps its written form, unlike the one in the tel: link.
  EXPECT_EQ(Gtk::Clipboard::get()->wait_for_text(), "+49 (0) 123 4567-890");
  EXPECT_EQ(screen.snackBarText(), "Telefon kopiert");
  // One millisecond before the end the message still stands, and the next one removes it.
  advanceClock(ContactScreen::kSnackBarMs - 1);
  EXPECT_EQ(screen.snackBarText(), "Telefon kopiert");
  advanceClock(1);
  EXPECT_EQ(screen.snackBarText(), "");
}

// The label of a row's value.
Gtk::Label* rowValue(GtkWidget* row) {
  Gtk::Label* found = nullptr;
  // A null row wraps to null as well, so a name that is not found ends in the nullptr below and
  // not in a crash.
  auto* grid = dynamic_cast<Gtk::Container*>(Glib::wrap(row));
  if (grid == nullptr) return nullptr;
  for (Gtk::Widget* child : grid->get_children()) {
    auto* label = dynamic_cast<Gtk::Label*>(child);
    // The value is told from its caption by its end alignment alone; changing that alignment in
    // the row would make this return null.
    if (label != nullptr && label->get_halign() == Gtk::ALIGN_END) found = label;
  }
  return found;
}

// Lines that end in a hyphen the text does not have: a glyph more than the line's characters.
int hyphenatedLines(Gtk::Label& label) {
  PangoLayout* layout = label.get_layout()->gobj();
  const char* text = pango_layout_get_text(layout);
  int hyphenated = 0;
  // The list belongs to the layout and must not be freed or changed here.
  for (GSList* l = pango_layout_get_lines_readonly(layout); l != nullptr; l = l->next) {
    auto* line = static_cast<PangoLayoutLine*>(l->data);
    int glyphs = 0;
    for (GSList* r = line->runs; r != nullptr; r = r->next)
      glyphs += static_cast<PangoGlyphItem*>(r->data)->glyphs->num_glyphs;
    // Pango's start_index and length count bytes, so the characters have to be counted as UTF-8. A
    // line of 8 characters drawn with 9 glyphs counts as hyphenated.
    if (glyphs > g_utf8_strlen(text + line->start_index, line->length)) ++hyphenated;
  }
  return hyphenated;
}

// The general card's web site and e-mail address are links, as in the imprint: they open through
// the URL policy, Tab reaches them, and an address that wraps is never given a hyphen.
TEST_F(ContactScreenTest, TheWebSiteAndTheMailAddressAreLinksThatWrapWithoutHyphens) {
  CompanyData company = companyWith({telephone({"voice"}, "030 1234")});
  open(ContactScreen::fromCompanyData(company, TenantConfig::of(Tenant::orv)), 1080);
  Gtk::Label* web = rowValue(named("contact_row_web"));
  Gtk::Label* mail = rowValue(named("contact_row_email"));
  Gtk::Label* phone = rowValue(named("contact_row_phone"));
  ASSERT_TRUE(web && mail && phone);
  EXPECT_EQ(mail->get_text(), "service@mensalo.example");
  // Guards the test itself: if the address fitted on one line, the hyphen check below would pass
  // without testing a break.
  EXPECT_GT(mail->get_layout()->get_line_count(), 1) << "the address no longer wraps here";
  for (Gtk::Label* link : {web, mail}) {
    SCOPED_TRACE(link->get_text());
    EXPECT_TRUE(link->get_use_markup());
    EXPECT_TRUE(link->get_selectable());
    EXPECT_TRUE(link->get_can_focus());
    EXPECT_EQ(hyphenatedLines(*link), 0);
    gboolean handled = FALSE;
    // Emitting the signal avoids having to hit the wrapped text with a pointer. The made-up URI
    // shows that the handler opens its own address, and its TRUE result stops GTK's default
    // handler from opening the URI.
    g_signal_emit_by_name(link->gobj(), "activate-link", "ignored:", &handled);
    EXPECT_TRUE(handled);
    settle();
  }
  EXPECT_EQ(launched(), (std::vector<std::string>{"https://mensalo.example",
                                                  "mailto:service@mensalo.example"}));
  EXPECT_FALSE(phone->get_use_markup());
  WidgetTester::writePng(GTK_WIDGET(window), "contact_screen_links");
}

TEST_F(ContactScreenTest, TheTenantsServiceCentresStackOnANarrowWindow) {
  auto& screen =
      open(ContactScreen::fromCompanyData(std::nullopt, TenantConfig::of(Tenant::orv)), 760, 900);
  // 760 lies below the limit of 900, so the cards are stacked.
  EXPECT_EQ(screen.builtLayout(), ContactScreen::Layout::column);
  EXPECT_TRUE(named("contact_center_card_1"));
  // The general card stands above the service centres.
  EXPECT_LT(test::boundsIn(named("contact_general_card"), GTK_WIDGET(window)).y,
            test::boundsIn(named("contact_center_card_0"), GTK_WIDGET(window)).y);
  snapshots("contact_screen_tenant_narrow");
}

TEST_F(ContactScreenTest, ACentreWithoutMailAddressHasADisabledMailButton) {
  // Fields are set directly, without company data. An assigned empty text counts as given, so the
  // tenant's value does not replace it.
  ContactScreen::Fields onlyPhone;
  onlyPhone.phone = "030 1234";
  onlyPhone.email = "";  // an empty text, not the tenant's address
  auto& screen = open(std::make_unique<ContactScreen>(onlyPhone));
  (void)screen;
  GtkWidget* mail = named("contact_email_0");
  ASSERT_TRUE(mail);
  // No tap action: the button takes no focus and opens nothing.
  EXPECT_FALSE(gtk_widget_get_can_focus(mail));
  test::WidgetTester::tap(mail);
  settle();
  EXPECT_TRUE(launched().empty());
  // The call button is the counterpart: it has a number, so it takes focus, and its accessible
  // name joins action and number.
  EXPECT_TRUE(gtk_widget_get_can_focus(named("contact_call_0")));
  EXPECT_EQ(accessibleName(*Glib::wrap(named("contact_call_0"))), "Anrufen!, 030 1234");
}

}  // namespace
}  // namespace mensalo::testing
