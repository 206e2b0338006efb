/*
 * Checks how a legal page gets from a template to text and links on screen. Placeholders are
 * filled from the tenant's configuration with escaped values, a blank template gives way to an
 * optional message, and links are first resolved against the web site and then either turned into
 * a launch target or dropped. The static helpers are tested with tables of input and result; the
 * screen tests then tap drawn text and compare what was launched.
 */
#include <gtest/gtest.h>

#include "mensalo/ui/html_view.h"
#include "src/config/tenant_config.h"
#include "src/extensions/text.h"
#include "src/screens/legal/legal_screen.h"
#include "tests/screens/support/information_fixture.h"
#include "tests/services/auth/auth_fixture.h"

namespace mensalo::testing {
namespace {

using test::WidgetTester;

// Changes a copy, so the tenant's own configuration stays as it is for the other tests.
TenantConfig companyOf(std::string name, std::string website) {
  TenantConfig config = TenantConfig::of(Tenant::orv);
  config.company.name = std::move(name);
  config.company.website = std::move(website);
  return config;
}

TEST(LegalPlaceholders, EveryPlaceholderIsFilledWhereverItStands) {
  TenantConfig config = TenantConfig::of(Tenant::orv);
  // The blanks round the number are there to be trimmed: the telephone row below expects the bare
  // number.
  config.company.legalPhone = "  +49 30 1234  ";
  // The closing slash has to survive in the web site placeholder, yet must not be doubled when
  // kontakt is appended for the contact address.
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
  // The last row shows that an unknown name and single braces stay in the text as written, neither
  // removed nor reported.
  for (const auto& c : cases) {
    EXPECT_EQ(LegalScreen::applyPlaceholders(c.text, config), c.expected) << c.text;
  }
  // Without an office telephone the telephone stands in.
  config.company.legalPhone.reset();
  EXPECT_EQ(LegalScreen::applyPlaceholders("{{companyPhone}}", config), config.company.phone);
}

TEST(LegalPlaceholders, ValuesAreTextInTheHtml) {
  // The web site holds both an ampersand and quotes, because it is put into an attribute below: an
  // unescaped quote would end the href early.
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
  // Each row goes through both functions with the same link and web site, which keeps the text of
  // the resolved link apart from the decision to open it.
  struct Case {
    const char* href;
    const char* website;
    // Empty for a blank link and for a relative one without a web site. A path such as
    // /datenschutz has no site to join in that case and comes back as it is.
    std::string resolved;
    // No value means nothing is launched, even where the resolved text is not empty, as with
    // #rechte. The target may also differ from that text: mensalo.example/datenschutz gains https,
    // and tel:+49 (0) 30 1234 loses its blanks and the bracketed zero, giving tel:+49301234. Mail
    // addresses with added parameters get no target, while the encoded plus in a%2Bb passes
    // unchanged.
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

TEST(LegalContent, TheTemplateOrTheEmptyMessageAsOneParagraph) {
  // A missing template and a blank one are different cases: the missing one falls back to the
  // tenant's privacy text, the blank one to the message given as second argument.
  const TenantConfig& config = TenantConfig::of(Tenant::orv);
  EXPECT_EQ(LegalScreen::contentFor(std::string("  <p>{{appName}}</p>\n"), std::nullopt, config),
            "<p>" + config.appName + "</p>");
  // The message is plain text, so it is escaped and wrapped in a paragraph, unlike the template,
  // which is already HTML.
  EXPECT_EQ(LegalScreen::contentFor(std::string(" \n "), std::string("Nichts & mehr"), config),
            "<p>Nichts &amp; mehr</p>");
  // With a blank template and no message, or an empty one, the result is an empty string and not
  // an empty paragraph.
  EXPECT_EQ(LegalScreen::contentFor(std::string(" "), std::nullopt, config), "");
  EXPECT_EQ(LegalScreen::contentFor(std::string(""), std::string(""), config), "");
  // Without a template of its own the page shows the tenant's privacy text.
  EXPECT_EQ(LegalScreen::contentFor(std::nullopt, std::nullopt, config),
            LegalScreen::applyPlaceholders(trimmed(config.legal.privacyHtml), config));
}

class LegalScreenTest : public InformationScreenFixture<AuthFixture> {};

TEST_F(LegalScreenTest, ShowsTheTextAndOpensItsLinksThroughThePolicy) {
  // One link of each kind: a relative page, an anchor within the page, and a mail address with a
  // parameter.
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
  // The runs also hold the heading and the company name, so those that are not link texts are
  // skipped.
  for (const auto& run : html->renderer().textRuns()) {
    if (run.text != "Kontakt" && run.text != "oben" && run.text != "Mail") continue;
    // The middle of the drawn box is tapped. The tap counts as handled for all three links, also
    // for the two that launch nothing, since hitting a link and opening it are separate steps.
    EXPECT_TRUE(html->tapAt(run.box.x + run.box.width / 2, run.box.y + run.box.height / 2))
        << run.text;
    ++tapped;
  }
  // Without this count the loop would pass unnoticed if no run matched a link text.
  EXPECT_EQ(tapped, 3);
  settle();
  // Only the contact page leaves the program; the anchor and the mail with a subject do not.
  EXPECT_EQ(launched(), std::vector<std::string>{"https://www.mensalo.example/kontakt"});
  snapshots("legal_screen");
}

TEST_F(LegalScreenTest, TheAccessibilityPageWithoutTemplateShowsItsEmptyMessage) {
  // The single blank is a template that is present but empty, which selects the message; leaving
  // the template out would show the privacy text instead.
  auto& screen = open(std::make_unique<LegalScreen>(
      std::string(" "), texts->navigation_drawer_label_accessibility(),
      texts->screen_accessibility_empty_message(), "screen_accessibility"));
  EXPECT_EQ(screen.key(), "screen_accessibility");
  EXPECT_TRUE(textShown(texts->navigation_drawer_label_accessibility()));
  const auto& runs = screen.htmlView()->renderer().textRuns();
  // Must come before the last index is computed, because size() - 1 wraps round on an empty list.
  ASSERT_FALSE(runs.empty());
  // Joins the runs from first to last, so the comparison does not depend on how many runs the
  // message was drawn in.
  EXPECT_EQ(screen.htmlView()->renderer().textOf(0, runs.size() - 1),
            texts->screen_accessibility_empty_message());
}

}  // namespace
}  // namespace mensalo::testing
