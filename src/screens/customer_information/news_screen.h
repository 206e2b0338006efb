#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "src/screens/screen.h"

namespace mensalo {

// The news; scrolls to the given item when one is named.
class NewsScreen : public Screen {
 public:
  NewsScreen(std::optional<std::string> newsId, std::optional<std::int64_t> newsIndex);

  const std::optional<std::string> newsId;
  const std::optional<std::int64_t> newsIndex;
};

}  // namespace mensalo
