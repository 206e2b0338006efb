/*
 * Checks the legal page and the help page, first through their static functions and then as opened
 * screens. For the legal page the path runs from a template through placeholder filling to HTML,
 * and from a tapped link through resolving to what is launched. For the help page it runs from a
 * reply to sorted entries that open on a tap. The help fixture replaces the public call with one
 * whose answers the test releases by hand, so loading and failed reloads can be observed.
 */
#include <gtest/gtest.h>
#include <gtkmm/revealer.h>

#include "mensalo/ui/html_view.h"
#include "src/config/tenant_config.h"
#include "src/extensions/text.h"
#include "src/screens/customer_information/help_screen.h"
#include "src/screens/customer_information/legal_screen.h"
#include "tests/screens/customer_information/support/information_fixture.h"
#include "tests/services/auth/auth_fixture.h"

namespace mensalo::testing {
namespace {

using test::WidgetTester;

// Changes a copy of the tenant's configuration, so the two replaced values do not reach other
// tests.
TenantConfig companyOf(std::string name, std::string website) {
  TenantConfig config = TenantConfig::of(Tenant::orv);
  config.company.name = std::move(name);
  config.company.website = std::move(website);
  return config;
}

// The telephone is trimmed, and the contact address joins "kontakt" to the web site with a single
// slash although the site already ends in one. An unknown name and a name in single braces stay as
// they are.
TEST(LegalPlaceholders, EveryPlaceholderIsFilledWhereverItStands) {
  TenantConfig config = TenantConfig::of(Tenant::orv);
  config.company.legalPhone = "  +49 30 1234  ";
  config.company.website = "https://www.mensalo.example/";
  struct Case {
    const char* text;
    std::string expected;
  } cases[] = {
      {"{{companyName}} / {{companyName}}", config.company.name + " / " + config.company.name},
      {"{{companyStreet}}, {{companyPostalCode}} {{companyCity}}",
       config.company.street + ", " + config.company.postalCode + " " + config.company.city},
      {"Tel. {{companyPhone}}", "Tel. +49 30 1234"},
      {"{{companyFax}}|{{companyEmail}}", config.company.fax + "|" + config.company.email},
      {"{{companyWebsite}}", "https://www.mensalo.example/"},
      {"{{companyContactUrl}}", "https://www.mensalo.example/kontakt"},
      {"{{appName}}", config.appName},
      {"{{unknown}} {companyName}", "{{unknown}} {companyName}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LegalScreen::applyPlaceholders(c.text, config), c.expected) << c.text;
  }
  // Without an office telephone the telephone stands in.
  config.company.legalPhone.reset();
  EXPECT_EQ(LegalScreen::applyPlaceholders("{{companyPhone}}", config), config.company.phone);
}

// The values are escaped, not the template around them: "&" becomes &amp;amp; in the text, and a
// double quote becomes &amp;quot; so that it cannot end the href attribute it stands in.
TEST(LegalPlaceholders, ValuesAreTextInTheHtml) {
  TenantConfig config = companyOf("Müller & Co <Küche>", "https://x.example/?a=1&b=\"2\"");
  EXPECT_EQ(LegalScreen::applyPlaceholders("<p>{{companyName}}</p>", config),
            "<p>Müller &amp; Co &lt;Küche&gt;</p>");
  EXPECT_EQ(LegalScreen::applyPlaceholders("<a href=\"{{companyWebsite}}\">x</a>", config),
            "<a href=\"https://x.example/?a=1&amp;b=&quot;2&quot;\">x</a>");
  // A value holding a later placeholder is filled by that placeholder's step.
  config.company.name = "{{appName}} GmbH";
  EXPECT_EQ(LegalScreen::applyPlaceholders("{{companyName}}", config), config.appName + " GmbH");
}

TEST(LegalLinks, ResolveAgainstTheWebSiteAndOpenOnlyThroughThePolicy) {
  struct Case {
    const char* href;
    const char* website;
    std::string resolved;
    std::optional<std::string> opened;
  } cases[] = {
      {"  ", "https://www.mensalo.example", "", std::nullopt},
      {"https://andere.example/x", "https://www.mensalo.example", "https://andere.example/x",
       "https://andere.example/x"},
      {"kontakt", "https://www.mensalo.example/", "https://www.mensalo.example/kontakt",
       "https://www.mensalo.example/kontakt"},
      {"kontakt", "https://www.mensalo.example", "https://www.mensalo.example/kontakt",
       "https://www.mensalo.example/kontakt"},
      {"kontakt", "", "", std::nullopt},
      {"/datenschutz/app", "https://www.mensalo.example/",
       "https://www.mensalo.example/datenschutz/app",
       "https://www.mensalo.example/datenschutz/app"},
      {"/datenschutz", "mensalo.example", "mensalo.example/datenschutz",
       "https://mensalo.example/datenschutz"},
      {"/datenschutz", "", "/datenschutz", std::nullopt},
      {"#rechte", "https://www.mensalo.example", "#rechte", std::nullopt},
      {"mailto:datenschutz@mensalo.example", "", "mailto:datenschutz@mensalo.example",
       "mailto:datenschutz@mensalo.example"},
      {"mailto:a%2Bb@mensalo.example", "", "mailto:a%2Bb@mensalo.example",
       "mailto:a%2Bb@mensalo.example"},
      {"mailto:x@mensalo.example?attach=/etc/passwd", "",
       "mailto:x@mensalo.example?attach=/etc/passwd", std::nullopt},
      {"mailto:x@mensalo.example&cc=y@andere.example", "",
       "mailto:x@mensalo.example&cc=y@andere.example", std::nullopt},
      {"tel:+49 (0) 30 1234", "", "tel:+49 (0) 30 1234", "tel:+49301234"},
      {"javascript:alert(1)", "https://www.mensalo.example", "javascript:alert(1)",
       "javascript:alert(1)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LegalScreen::resolveLink(c.href, c.website), c.resolved) << c.href;
    EXPECT_EQ(LegalScreen::launchTarget(c.href, c.website), c.opened) << c.href;
  }
}

// A blank template and a missing one are different cases. A blank one leads to the empty message,
// escaped inside a paragraph, or to nothing if that is absent or empty; a missing one leads to the
// tenant's privacy text.
TEST(LegalContent, TheTemplateOrTheEmptyMessageAsOneParagraph) {
  const TenantConfig& config = TenantConfig::of(Tenant::orv);
  EXPECT_EQ(LegalScreen::contentFor(std::string("  <p>{{appName}}</p>\n"), std::nullopt, config),
            "<p>" + config.appName + "</p>");
  EXPECT_EQ(LegalScreen::contentFor(std::string(" \n "), std::string("Nichts & mehr"), config),
            "<p>Nichts &amp; mehr</p>");
  EXPECT_EQ(LegalScreen::contentFor(std::string(" "), std::nullopt, config), "");
  EXPECT_EQ(LegalScreen::contentFor(std::string(""), std::string(""), config), "");
  // Without a template of its own the page shows the tenant's privacy text.
  EXPECT_EQ(LegalScreen::contentFor(std::nullopt, std::nullopt, config),
            LegalScreen::applyPlaceholders(trimmed(config.legal.privacyHtml), config));
}

class LegalScreenTest : public InformationScreenFixture<AuthFixture> {};

TEST_F(LegalScreenTest, ShowsTheTextAndOpensItsLinksThroughThePolicy) {
  auto& screen = open(std::make_unique<LegalScreen>(
      std::string("<h1>Datenschutz</h1><p>{{companyName}} &ndash; "
                  "<a href=\"kontakt\">Kontakt</a> <a href=\"#oben\">oben</a> "
                  "<a href=\"mailto:a@b.example?subject=x\">Mail</a></p>")));
  EXPECT_TRUE(textShown(texts->navigation_drawer_label_privacy()));
  ui::HtmlView* html = screen.htmlView();
  ASSERT_NE(html, nullptr);
  ASSERT_EQ(html->renderer().links().size(), 3u);
  // Each link's text, tapped where it was drawn.
  int tapped = 0;
  for (const auto& run : html->renderer().textRuns()) {
    // The page also draws text that belongs to no link, such as the heading, and those runs are
    // passed over.
    if (run.text != "Kontakt" && run.text != "oben" && run.text != "Mail") continue;
    // The tap is aimed at the middle of the drawn text. It counts as handled for all three links,
    // including the two that launch nothing.
    EXPECT_TRUE(html->tapAt(run.box.x + run.box.width / 2, run.box.y + run.box.height / 2))
        << run.text;
    ++tapped;
  }
  EXPECT_EQ(tapped, 3);
  settle();
  // Only the contact page leaves the program; the anchor and the mail with a subject do not.
  EXPECT_EQ(launched(), std::vector<std::string>{"https://www.mensalo.example/kontakt"});
  snapshots("legal_screen");
}

TEST_F(LegalScreenTest, TheAccessibilityPageWithoutTemplateShowsItsEmptyMessage) {
  auto& screen = open(std::make_unique<LegalScreen>(
      std::string(" "), texts->navigation_drawer_label_accessibility(),
      texts->screen_accessibility_empty_message(), "screen_accessibility"));
  EXPECT_EQ(screen.key(), "screen_accessibility");
  EXPECT_TRUE(textShown(texts->navigation_drawer_label_accessibility()));
  const auto& runs = screen.htmlView()->renderer().textRuns();
  // Has to hold before the next check: with no runs, size() - 1 would wrap around to a huge index.
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(screen.htmlView()->renderer().textOf(0, runs.size() - 1),
            texts->screen_accessibility_empty_message());
}

// Builds a successful reply in the nesting that entriesFrom() expects, with the question and the
// answer derived from the id.
Json helpReply(std::vector<std::pair<std::string, std::string>> entries) {
  Json models = Json::array();
  for (const auto& [id, title] : entries)
    models.push_back(
        {{"id", id}, {"title", title}, {"question", "Frage " + id}, {"answer", "Antwort " + id}});
  return Json{{"success", true}, {"data", {{"models", models}}}};
}

// Titles equal apart from case keep the order of the reply, so "bestellen" (2) stays before
// "Bestellen" (4). "Ärger" comes after "Zahlung", because letters are compared by code and not by
// the rules of the language. An item that is no map is skipped, while a reply of the wrong shape
// gives no list at all.
TEST(HelpEntries, SortedByTitleWithCaseIgnored) {
  Json reply = helpReply({{"1", "Zahlung"},
                          {"2", "bestellen"},
                          {"3", "Abmelden"},
                          {"4", "Bestellen"},
                          {"5", "Ärger"}});
  reply["data"]["models"].push_back({{"id", "6"}});  // no title: sorts as the empty text
  reply["data"]["models"].push_back("no map");
  auto entries = HelpScreen::entriesFrom(reply);
  ASSERT_TRUE(entries);
  std::vector<std::string> ids;
  for (const auto& e : *entries)
    ids.push_back(e.id.value_or(""));
  EXPECT_EQ(ids, (std::vector<std::string>{"6", "3", "2", "4", "1", "5"}));
  for (const Json& bad : {Json{{"success", false}}, Json{{"success", true}},
                          Json{{"success", true}, {"data", {{"models", "x"}}}}, Json("x")}) {
    EXPECT_FALSE(HelpScreen::entriesFrom(bad)) << bad.dump();
  }
}

// Stands in for the public call of the help screen: calls records what was asked, and held keeps
// one promise for each call not yet answered.
class HelpScreenTest : public InformationScreenFixture<AuthFixture> {
 public:
  std::unique_ptr<HelpScreen> screen() {
    auto help = std::make_unique<HelpScreen>();
    // Set before the screen is opened, since opening it starts the first load.
    help->publicCall = [this](const std::string& procedure, const Json& kwargs) {
      calls.push_back(procedure + " " + kwargs.dump());
      held.emplace_back();
      return held.back().future();
    };
    return help;
  }
  // Answers the oldest open call first. The promise is taken out of the vector before it is
  // fulfilled, because the code waiting on it may call again and grow the vector. Within this
  // class the name hides the two-argument answer() that registers handlers in other fixtures.
  void answer(Json reply) {
    ASSERT_FALSE(held.empty());
    Promise<Json> next = held.front();
    held.erase(held.begin());
    next.setValue(std::move(reply));
    settle();
  }
  std::vector<std::string> calls;
  std::vector<Promise<Json>> held;
};

TEST_F(HelpScreenTest, ListsTheEntriesAndOpensAnAnswerOnATap) {
  auto& help = open(screen());
  EXPECT_TRUE(help.isLoading());
  EXPECT_TRUE(named("help_loading"));
  ASSERT_EQ(calls.size(), 1u);
  // The arguments are compared as dumped text, so their order counts as well as their values.
  EXPECT_EQ(calls[0], "mensalo.public.list.help {\"target\":\"app\",\"offset\":0,\"count\":100}");
  answer(helpReply({{"h-2", "Rechnungen"}, {"h-1", "bestellen"}}));
  EXPECT_FALSE(named("help_loading"));
  ASSERT_EQ(help.helpEntries().size(), 2u);
  EXPECT_EQ(help.helpEntries()[0].id, "h-1");
  // The section is looked up once, before the tap, so the later check shows that this same widget
  // was opened and not a newly built one.
  auto* answer0 = dynamic_cast<Gtk::Revealer*>(Glib::wrap(allNamed("help_answer_section")[0]));
  ASSERT_TRUE(answer0);
  EXPECT_FALSE(answer0->get_reveal_child());
  tap("help_entry_0");
  EXPECT_TRUE(help.helpEntries()[0].expanded);
  EXPECT_TRUE(answer0->get_reveal_child());
  EXPECT_FALSE(help.helpEntries()[1].expanded);
  // A change of theme loads the entries again; the pictures show the second entry open.
  snapshots("help_screen", [&] {
    // Each reload has to be answered before the picture is taken, or it would show the loading
    // state. The second entry is tapped only while closed, since another tap on an open one could
    // close it again.
    while (!held.empty())
      answer(helpReply({{"h-2", "Rechnungen"}, {"h-1", "bestellen"}}));
    if (!help.helpEntries()[1].expanded) tap("help_entry_1");
    advanceClock(400);
  });
  // The first load and three reloads during the pictures.
  EXPECT_EQ(calls.size(), 4u);
}

// The entries of the first load stay in place while the second is under way and after it fails.
// The failure is told by the success field of the reply, not by a failed call.
TEST_F(HelpScreenTest, AFailedReloadKeepsTheEntriesAndSaysSo) {
  auto& help = open(screen());
  answer(helpReply({{"h-1", "Bestellen"}}));
  unawaited(help.loadHelp());
  settle();
  EXPECT_TRUE(help.isLoading());
  answer(Json{{"success", false}, {"error-code", 111}});
  EXPECT_FALSE(help.isLoading());
  ASSERT_EQ(help.helpEntries().size(), 1u);
  EXPECT_TRUE(named("help_entry_0"));
  EXPECT_TRUE(textShown(texts->screen_help_error_title_could_not_load()));
}

}  // namespace
}  // namespace mensalo::testing
