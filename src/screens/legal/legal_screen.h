#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sigc++/connection.h>

#include "src/screens/screen.h"

namespace mensalo {

struct TenantConfig;

namespace ui {
class HtmlView;
}

// One legal text (the privacy or the accessibility statement) rendered from an HTML template
// whose placeholders the tenant's company information fills. Its links are resolved against the
// tenant's web site and open only through the URL policy.
class LegalScreen : public Screen {
 public:
  explicit LegalScreen(std::optional<std::string> html = std::nullopt,
                       std::optional<std::string> title = std::nullopt,
                       std::optional<std::string> emptyMessage = std::nullopt,
                       std::string key = "screen_privacy");
  ~LegalScreen() override;

  // The template; without one the tenant's privacy template.
  const std::optional<std::string> html;
  // Without one the page is titled as the privacy entry.
  const std::optional<std::string> title;
  // Shown as one paragraph when there is no template.
  const std::optional<std::string> emptyMessage;

  // Every "{{name}}" replaced by its value made safe for HTML, name after name.
  static std::string applyPlaceholders(std::string text, const TenantConfig& config);
  // Where a tapped link leads, against the tenant's web site; empty opens nothing.
  static std::string resolveLink(const std::string& href, const std::string& website);
  // The URL a tapped link is handed to the launcher with, or none: only web addresses, mailto
  // without headers and tel leave the page; a link to a place in the page opens nothing.
  static std::optional<std::string> launchTarget(const std::string& href,
                                                 const std::string& website);
  // The HTML the card shows for a template (trimmed) or, without one, the empty message.
  static std::string contentFor(const std::optional<std::string>& html,
                                const std::optional<std::string>& emptyMessage,
                                const TenantConfig& config);

  ui::HtmlView* htmlView() const { return htmlView_; }

 protected:
  void onAttached(ServiceProvider& provider) override;

 private:
  void rebuild();

  ui::HtmlView* htmlView_ = nullptr;
  sigc::connection themeWatch_;
};

}  // namespace mensalo
