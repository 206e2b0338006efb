#pragma once

#include <optional>
#include <string>

#include "src/screens/screen.h"

namespace mensalo {

// A legal text rendered from an HTML template whose placeholders the tenant fills; without a
// template it is the tenant's privacy text.
class LegalScreen : public Screen {
 public:
  explicit LegalScreen(std::optional<std::string> htmlTemplate = std::nullopt,
                       std::optional<std::string> title = std::nullopt,
                       std::optional<std::string> emptyMessage = std::nullopt);

  const std::optional<std::string> htmlTemplate;
  // Without one the page is titled as the privacy entry.
  const std::optional<std::string> title;
  const std::optional<std::string> emptyMessage;
};

}  // namespace mensalo
