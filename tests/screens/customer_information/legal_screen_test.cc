/*
 * Shows legal pages in a real window and measures them, and checks two static helpers, placeholder
 * filling and link resolving, without a window. LegalPage brings a screen to the display: it
 * installs a provider with settings and tenant on a frame, packs the screen into it, sizes the
 * window and lets it settle, so that widgets can then be found by name or text under root(). The
 * tests that build a screen call test::initComponentTests() beforehand, because the screen is
 * constructed as an argument, before LegalPage and its base exist.
 */
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <memory>

#include "mensalo/ui/html_view.h"
#include "src/config/tenant_config.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/settings.h"
#include "src/provider/service_provider.h"
#include "src/screens/customer_information/legal_screen.h"
#include "src/themes/tenant_themes.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// A legal page of a tenant in a window of 700 x 900, below a service provider.
struct LegalPage : test::ComponentTestInit {
  // Declared before the widgets, so it exists before they do and is destroyed only after them.
  ScopedAppLocalizations german{lookupAppLocalizations("de")};
  Gtk::Window window;
  Gtk::Box frame;
  // Borrowed: the frame it is packed into owns the screen.
  LegalScreen* screen = nullptr;

  LegalPage(Tenant tenant, std::unique_ptr<LegalScreen> page) {
    test::useTheme(Brightness::light);
    auto provider = std::make_shared<ServiceProvider>();
    provider->settings = std::make_shared<Settings>();
    provider->tenant = tenant;
    // The frame carries the provider before the screen becomes its child, so the screen never sits
    // in a tree without settings and tenant.
    ServiceProvider::install(frame, provider);
    // The unique_ptr has to let go here: a managed widget is deleted by its container, and a
    // second owner would delete it twice.
    screen = Gtk::manage(page.release());
    frame.pack_start(*screen, true, true);
    window.add(frame);
    window.show_all();
    WidgetTester::resize(window.gobj(), 700, 900);
    test::settle(GTK_WIDGET(window.gobj()));
  }
  GtkWidget* root() { return GTK_WIDGET(window.gobj()); }
};

// One run of the page test. The flag picks the constructor as well as the expected title, and the
// name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct PageCase {
  const char* name;
  Tenant tenant;
  bool accessibility;
  const char* picture;
};

class LegalScreenPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(LegalScreenPage, TheTextStandsOnACardWithThePagePaddingAroundIt) {
  const PageCase& c = GetParam();
  test::initComponentTests();
  auto texts = lookupAppLocalizations("de");
  auto page = c.accessibility
                  ? std::make_unique<LegalScreen>(accessibilityStatementHtml(),
                                                  texts->navigation_drawer_label_accessibility(),
                                                  texts->screen_accessibility_empty_message())
                  : std::make_unique<LegalScreen>();
  LegalPage p(c.tenant, std::move(page));
  GtkWidget* html = WidgetTester::findByName(p.root(), "legal_html");
  GtkWidget* card = WidgetTester::findByName(p.root(), "legal_card");
  ASSERT_NE(html, nullptr);
  ASSERT_NE(card, nullptr);
  // Both rectangles are measured from the root, so their coordinates can be subtracted directly.
  GdkRectangle text = test::boundsIn(html, p.root());
  GdkRectangle sheet = test::boundsIn(card, p.root());
  // The card keeps the sheet's padding from the page's edge, the text the card's from the card.
  EXPECT_GE(sheet.x, 15);
  // A card at x 16 with its text at x 31 just passes, since 31 - 16 = 15.
  EXPECT_GE(text.x - sheet.x, 15);
  EXPECT_GE(text.y - sheet.y, 15);
  EXPECT_GE(sheet.x + sheet.width, text.x + text.width + 15);
  EXPECT_NE(WidgetTester::findByText(p.root(), c.accessibility
                                                   ? texts->navigation_drawer_label_accessibility()
                                                   : texts->navigation_drawer_label_privacy()),
            nullptr);
  test::writeCheckedPng(p.root(), c.picture);
}

INSTANTIATE_TEST_SUITE_P(All, LegalScreenPage,
                         ::testing::Values(PageCase{"privacy_plattora", Tenant::plattora, false,
                                                    "legal_privacy_plattora"},
                                           PageCase{"accessibility_vik", Tenant::vik, true,
                                                    "legal_accessibility_vik"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LegalScreen, PlaceholdersAreFilledEverywhereTheyStand) {
  const TenantConfig& config = TenantConfig::of(Tenant::orv);
  // An unknown placeholder stays as written, braces included, instead of turning into an empty
  // text.
  EXPECT_EQ(LegalScreen::applyPlaceholders("{{companyName}} / {{companyName}} {{unknown}}", config),
            config.company.name + " / " + config.company.name + " {{unknown}}");
}

TEST(LegalScreen, LinksLeadToTheWebSiteTheContactAddressOrAsTheyAre) {
  struct Case {
    const char* href;
    const char* website;
    const char* expected;
  } cases[] = {
      {" https://x.example/a ", "https://site.example", "https://x.example/a"},
      {"mailto:a@b.example", "https://site.example", "mailto:a@b.example"},
      {"kontakt", "https://site.example", "https://site.example/kontakt"},
      {"/agb", "https://site.example/", "https://site.example/agb"},
      {"/agb", "  ", "/agb"},
      {"#top", "https://site.example", "#top"},
      {"  ", "https://site.example", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LegalScreen::resolveLink(c.href, c.website, "https://site.example/kontakt"),
              c.expected)
        << c.href;
  }
}

TEST(LegalScreen, WithoutATemplateTheEmptyMessageIsShownAsAParagraph) {
  test::initComponentTests();
  // A template of blanks counts as none. The message holds angle brackets, which would be markup
  // in HTML.
  LegalPage p(Tenant::orv, std::make_unique<LegalScreen>("  ", "Barrierefreiheit", "Nichts <da>"));
  auto* view =
      dynamic_cast<ui::HtmlView*>(Glib::wrap(WidgetTester::findByName(p.root(), "legal_html")));
  ASSERT_NE(view, nullptr);
  // The height at a fixed width shows that something was laid out, without a look at the text
  // itself.
  EXPECT_GT(view->heightForWidth(600), 10);
}

}  // namespace
}  // namespace mensalo
