#pragma once

#include <optional>
#include <string>

#include "src/screens/screen.h"

namespace mensalo {

struct TenantConfig;

// A legal text rendered from an HTML template whose placeholders the tenant fills; without a
// template it is the tenant's privacy text. It stands on a card in the page's content sheet, with
// the padding of every other page.
class LegalScreen : public Screen {
 public:
  explicit LegalScreen(std::optional<std::string> htmlTemplate = std::nullopt,
                       std::optional<std::string> title = std::nullopt,
                       std::optional<std::string> emptyMessage = std::nullopt);

  // The template with every "{{key}}" of the tenant's values replaced, key after key.
  static std::string applyPlaceholders(std::string html, const TenantConfig& config);
  // Where a tapped link leads: web, mail and telephone links as they are, "kontakt" to the contact
  // address, a path below the web site; empty for nothing.
  static std::string resolveLink(const std::string& href, const std::string& website,
                                 const std::string& contactUrl);

  const std::optional<std::string> htmlTemplate;
  // Without one the page is titled as the privacy entry.
  const std::optional<std::string> title;
  const std::optional<std::string> emptyMessage;

 protected:
  void onAttached(ServiceProvider& provider) override;
};

}  // namespace mensalo
