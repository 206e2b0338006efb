/*
 * Turns an HTML template into a legal page whose tapped links are either handed to UrlService or
 * dropped. Attaching subscribes to the theme signal and builds the page; each later signal runs
 * the same rebuild, which throws away the children and makes the view, card and content anew. The
 * text comes from contentFor, which picks the source and fills its placeholders. A tap goes
 * through launchTarget, which first resolves the link with resolveLink and then treats it by its
 * scheme.
 */
#include "src/screens/legal/legal_screen.h"

#include <glib.h>

#include "mensalo/ui/html_view.h"
#include "src/config/tenant_config.h"
#include "src/extensions/text.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/services/url_service.h"
#include "src/themes/app_html_theme_data.h"
#include "src/themes/html_style.h"
#include "src/widgets/content_screen.h"
#include "src/widgets/elevated_card.h"
#include "src/widgets/information_parts.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

constexpr int kPadding = 15;

bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

std::string percentDecoded(const std::string& text) {
  // GLib returns null for a malformed escape such as "%zz" and for an escaped zero byte; otherwise
  // the caller owns the buffer, hence the copy before g_free.
  char* decoded = g_uri_unescape_string(text.c_str(), nullptr);
  if (decoded == nullptr) return text;  // a broken escape: taken as written
  std::string out = decoded;
  g_free(decoded);
  return out;
}

}  // namespace

LegalScreen::LegalScreen(std::optional<std::string> html, std::optional<std::string> title,
                         std::optional<std::string> emptyMessage, std::string key)
    : Screen(std::move(key)),
      html(std::move(html)),
      title(std::move(title)),
      emptyMessage(std::move(emptyMessage)) {}

LegalScreen::~LegalScreen() {
  // The slot captures this, so it must not outlive the screen.
  themeWatch_.disconnect();
}

std::string LegalScreen::applyPlaceholders(std::string text, const TenantConfig& config) {
  for (const auto& [name, value] : config.legalPlaceholders()) {
    // For the name "a" the key is "{{a}}": no blanks inside the braces, and case matters.
    const std::string key = "{{" + name + "}}";
    // A company name such as "Müller & Co" stays text; a later placeholder inside a value is
    // still filled by its own step.
    const std::string safe = escapedHtml(value);
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
      text.replace(at, key.size(), safe);
      // Searching resumes behind the inserted text, counted in its escaped length: a key found at
      // 2 with a 3 character value continues at 5. Without this step a value containing its own
      // key would be replaced forever.
      at += safe.size();
    }
  }
  return text;
}

std::string LegalScreen::resolveLink(const std::string& href, const std::string& website) {
  const std::string target = trimmed(href);
  if (target.empty()) return {};
  if (startsWith(target, "http://") || startsWith(target, "https://") ||
      startsWith(target, "mailto:") || startsWith(target, "tel:")) {
    return target;
  }
  if (target == "kontakt") return contactPageUrl(website);
  if (target.front() == '/') {
    std::string site = trimmed(website);
    if (site.empty()) return target;
    if (site.back() == '/') site.pop_back();
    return site + target;
  }
  return target;
}

std::optional<std::string> LegalScreen::launchTarget(const std::string& href,
                                                     const std::string& website) {
  const std::string given = trimmed(href);
  // Has to be judged on the link as given: once resolved, a path can look just like an absolute
  // address written in the template.
  const bool madeFromWebSite = given == "kontakt" || (!given.empty() && given.front() == '/');
  const std::string target = resolveLink(href, website);
  // Empty, or a place within this page: the page has no anchors to scroll to.
  if (target.empty() || target.front() == '#') return std::nullopt;
  // The scheme's own length is cut off, 7 characters here and 4 for "tel:", and the rest is
  // decoded, so "tel:%2B49" passes "+49" on.
  if (startsWith(target, "mailto:")) return UrlService::mailtoUrl(percentDecoded(target.substr(7)));
  if (startsWith(target, "tel:")) return UrlService::telUrl(percentDecoded(target.substr(4)));
  if (madeFromWebSite) {
    // A path with no web site to resolve against leads nowhere; a web site configured without
    // its scheme is opened as https.
    if (target.front() == '/') return std::nullopt;
    return UrlService::webSiteUrl(target);
  }
  // Everything else goes as written; the URL policy decides when it is opened.
  return target;
}

std::string LegalScreen::contentFor(const std::optional<std::string>& html,
                                    const std::optional<std::string>& emptyMessage,
                                    const TenantConfig& config) {
  // Only an absent template falls back to the privacy text. One that is present but blank trims to
  // nothing and leads to the empty message instead.
  const std::string source = trimmed(html.value_or(config.legal.privacyHtml));
  if (!source.empty()) return applyPlaceholders(source, config);
  if (emptyMessage && !emptyMessage->empty()) return "<p>" + escapedHtml(*emptyMessage) + "</p>";
  return {};
}

void LegalScreen::onAttached(ServiceProvider&) {
  themeWatch_ = WidgetTheme::signalChanged().connect([this]() { rebuild(); });
  rebuild();
}

void LegalScreen::rebuild() {
  // The loop runs over a separate list of the children, so removing them does not disturb it.
  for (Gtk::Widget* child : get_children()) {
    remove(*child);
    delete child;
  }
  const TenantConfig& config = ServiceProvider::tenantConfig(*this);
  const Theme theme = ServiceProvider::theme(*this);
  auto l10n = AppLocalizations::of(*this);

  htmlView_ = Gtk::make_managed<ui::HtmlView>();
  htmlView_->set_name("legal_html");
  htmlView_->set_hexpand(true);
  htmlView_->setStylesheet(htmlStylesToCss(buildAppHtmlStyles(theme)));
  htmlView_->setHtml(contentFor(html, emptyMessage, config));
  // The link handler keeps its own copy of the web site, as it runs long after this function and
  // its config reference are gone.
  const std::string website = config.company.website;
  htmlView_->setLinkHandler([website](const std::string& href) {
    if (auto url = launchTarget(href, website)) unawaited(UrlService::open(*url));
  });
  auto* card = ElevatedCard::make(theme, "legal_card");
  card->setContent(*htmlView_, kPadding);

  ContentScreenParams params;
  params.title = title ? *title : (l10n ? l10n->navigation_drawer_label_privacy() : std::string());
  params.headerImage = information::legalHeaderImage(config);
  params.scrollable = true;
  params.children = {card};
  auto* content = Gtk::make_managed<ContentScreen>(std::move(params));
  pack_start(*content, true, true);
  content->show_all();
}

}  // namespace mensalo
