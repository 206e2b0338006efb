/*
 * Renders a legal text as HTML on a card. The work happens in onAttached, because tenant, language
 * and theme come from there: it chooses the source text, fills the placeholders, styles the view
 * and wraps it in the content page. Tapped links pass through resolveLink before the URL service
 * gets them.
 */
#include "src/screens/customer_information/legal_screen.h"

#include <gtkmm/box.h>

#include "mensalo/ui/html_view.h"
#include "src/config/tenant_config.h"
#include "src/extensions/text.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/services/url_service.h"
#include "src/themes/app_html_theme_data.h"
#include "src/themes/html_style.h"
#include "src/widgets/card_button.h"
#include "src/widgets/content_screen.h"

namespace mensalo {
namespace {

constexpr const char* kDefaultHeader = "assets/images/header/help.jpg";

bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Makes plain text fit for markup, so "a < b" becomes "a &lt; b"; g_markup_escape_text allocates
// its result, hence the g_free.
std::string escaped(const std::string& text) {
  gchar* escapedText = g_markup_escape_text(text.c_str(), -1);
  std::string out = escapedText != nullptr ? escapedText : "";
  g_free(escapedText);
  return out;
}

}  // namespace

LegalScreen::LegalScreen(std::optional<std::string> htmlTemplate, std::optional<std::string> title,
                         std::optional<std::string> emptyMessage)
    : Screen("screen_privacy"),
      htmlTemplate(std::move(htmlTemplate)),
      title(std::move(title)),
      emptyMessage(std::move(emptyMessage)) {}

std::string LegalScreen::applyPlaceholders(std::string html, const TenantConfig& config) {
  for (const auto& [name, value] : config.legalPlaceholders()) {
    const std::string key = "{{" + name + "}}";
    for (std::size_t at = html.find(key); at != std::string::npos; at = html.find(key, at)) {
      html.replace(at, key.size(), value);
      // Continues behind the inserted value, so a value holding its own key cannot loop forever.
      // In "Hi {{name}}!" with "Ann" the match is at 3 and the search resumes at 6. A key inside a
      // value is still replaced if its turn comes later.
      at += value.size();
    }
  }
  return html;
}

std::string LegalScreen::resolveLink(const std::string& href, const std::string& website,
                                     const std::string& contactUrl) {
  const std::string target = trimmed(href);
  if (target.empty()) return {};
  if (startsWith(target, "http://") || startsWith(target, "https://") ||
      startsWith(target, "mailto:") || startsWith(target, "tel:")) {
    return target;
  }
  if (target == "kontakt") return contactUrl;
  if (startsWith(target, "/")) {
    std::string site = trimmed(website);
    if (site.empty()) return target;
    // Drops one closing slash, since the target brings its own and the joined address would
    // otherwise have two.
    if (site.back() == '/') site.pop_back();
    return site + target;
  }
  // Anything else, such as a bare relative path, is returned trimmed but otherwise unchanged.
  return target;
}

void LegalScreen::onAttached(ServiceProvider& provider) {
  const TenantConfig& config = TenantConfig::of(provider.tenant);
  auto l10n = AppLocalizations::of(*this);
  const std::string heading =
      title ? *title : (l10n ? l10n->navigation_drawer_label_privacy() : std::string());
  // A template that is given but blank does not fall back to the privacy text; it leads to the
  // empty message.
  const std::string source = trimmed(htmlTemplate ? *htmlTemplate : config.legal.privacyHtml);
  std::string content;
  if (!source.empty()) {
    content = applyPlaceholders(source, config);
  } else if (emptyMessage && !emptyMessage->empty()) {
    // The message is plain text, so it is escaped, and placeholders in it are not filled.
    content = "<p>" + escaped(*emptyMessage) + "</p>";
  }

  auto* view = Gtk::make_managed<ui::HtmlView>();
  view->set_name("legal_html");
  view->setStylesheet(htmlStylesToCss(buildAppHtmlStyles(ServiceProvider::theme(*this))));
  view->setHtml(content);
  // The handler runs after this method has ended, so it owns copies of both addresses instead of
  // referring to the configuration.
  view->setLinkHandler([website = config.company.website,
                        contact = config.company.contactUrl](const std::string& href) {
    const std::string target = resolveLink(href, website, contact);
    // The URL service lets only web, mail and telephone links leave the program.
    if (!target.empty()) unawaited(UrlService::open(target));
  });
  auto* padding = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  padding->property_margin() = 15;
  padding->pack_start(*view, false, false);
  auto* card = Gtk::make_managed<CardButton>(padding);
  card->set_name("legal_card");

  ContentScreenParams params;
  params.title = heading;
  params.headerImage = config.branding.legalHeaderImage.value_or(kDefaultHeader);
  params.children = {card};
  auto* page = Gtk::make_managed<ContentScreen>(std::move(params));
  pack_start(*page, true, true);
  show_all_children();
}

}  // namespace mensalo
