#pragma once

#include <map>
#include <optional>
#include <string>

#include "src/models/abstract_model.h"

namespace mensalo {

// The texts of a news item in one language; a value that is no text leaves a field empty.
struct NewsTranslation {
  std::optional<std::string> title;
  std::optional<std::string> shortText;
  std::optional<std::string> longText;

  static NewsTranslation fromMap(const Json& map);
};

class News : public AbstractModel {
 public:
  std::optional<std::string> title;
  std::optional<std::string> imageBase64;
  std::optional<std::string> shortText;
  // HTML.
  std::optional<std::string> longText;
  std::optional<std::map<std::string, NewsTranslation>> translations;

  static News fromMap(const Json& map);
  void updateFromMap(const Json& map);

  // The texts to show for a locale tag ("de", "en-GB", "EN_gb"): a complete translation, else the
  // own texts.
  NewsTranslation contentFor(const std::string& localeTag) const;
};

}  // namespace mensalo
