/*
 * Renders the tenants' legal pages and a short news text and checks their heights and links. The
 * legal test fills the page templates from the tenant configuration, shows them in a window and
 * taps them; the margin test only lays text out at a fixed width.
 */
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include "mensalo/ui/html_view.h"
#include "src/config/tenant_config.h"
#include "src/themes/tenant_themes.h"
#include "tests/support/widget_tester.h"

namespace mensalo {
namespace {

using test::WidgetTester;

std::string fill(std::string html, const TenantConfig& config) {
  for (const auto& [name, value] : config.legalPlaceholders()) {
    const std::string key = "{{" + name + "}}";
    // The search resumes behind the inserted value, so a value that contains its own key cannot
    // loop forever.
    for (size_t at = html.find(key); at != std::string::npos; at = html.find(key, at)) {
      html.replace(at, key.size(), value);
      at += value.size();
    }
  }
  return html;
}

class LegalHtmlRenderTest : public ::testing::Test {
 protected:
  void SetUp() override { WidgetTester::initGtk(); }
};

TEST_F(LegalHtmlRenderTest, LegalTextsRenderAndTheirLinksWork) {
  for (Tenant tenant : {Tenant::orv, Tenant::plattora, Tenant::vik}) {
    const TenantConfig& config = TenantConfig::of(tenant);
    const Theme theme = TenantThemes::lightTheme(tenant);
    ui::HtmlView view;
    view.setStylesheet(htmlStylesToCss(buildAppHtmlStyles(theme)));
    view.setHtml(fill(config.legal.accessibilityHtml, config));
    std::vector<std::string> urls;
    // The handler appends to a list local to this tenant's pass, so a link of one tenant cannot
    // satisfy the check for the next.
    view.setLinkHandler([&](const std::string& url) { urls.push_back(url); });
    Gtk::ScrolledWindow scroller;
    scroller.add(view);
    GtkWindow* window = WidgetTester::showInWindow(scroller, 700, 900);
    const int height = view.heightForWidth(700);
    EXPECT_GT(height, 900) << config.key;
    // Tap every few pixels down the left margin until the contact link answers.
    for (int y = 0; y < height && urls.empty(); y += 4) {
      for (int x = 2; x < 300 && urls.empty(); x += 20)
        view.tapAt(x, y);
    }
    // The scan stops at the first link that answers, so another link met before the contact link
    // fails here too.
    EXPECT_EQ(urls, std::vector<std::string>{config.company.contactUrl}) << config.key;

    view.setHtml(fill(config.legal.privacyHtml, config));
    EXPECT_GT(view.heightForWidth(700), 100) << config.key;
    gtk_widget_destroy(GTK_WIDGET(window));
  }
}

TEST_F(LegalHtmlRenderTest, CompactParagraphMarginAddsBetweenParagraphs) {
  const Theme theme = TenantThemes::lightTheme(Tenant::orv);
  const std::string news = "<p>Erster Absatz</p><p>Zweiter Absatz</p><p>Dritter Absatz</p>";
  ui::HtmlRenderer tight, spaced;
  tight.setContent(news, htmlStylesToCss(buildAppCompactHtmlStyles(theme)));
  // Both layouts hold the same text at the same width, so the line heights cancel out and the
  // difference is the added margin alone: 3 * 12 = 36.
  spaced.setContent(news, htmlStylesToCss(buildAppCompactHtmlStyles(theme, 12)));
  // Three bottom margins of 12 px (the master sheet gives paragraphs no top margin).
  EXPECT_EQ(spaced.layout(600) - tight.layout(600), 36);
}

}  // namespace
}  // namespace mensalo
