#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "src/models/map_reader.h"

namespace mensalo {

// The identifiers shared by most backend records; they merge on update (missing or null keeps).
class AbstractModel {
 public:
  virtual ~AbstractModel() = default;

  std::optional<std::string> id;
  std::optional<std::string> key;
  std::optional<std::string> revision;
  std::optional<std::string> from;
  std::optional<std::string> to;

  void updateFromMap(const Json& map);
  // The identifiers that are present and not empty, in declaration order.
  Json toMap() const;
};

// The non-empty text test of every toMap: present and at least one character.
inline bool isPresent(const std::optional<std::string>& text) {
  return text.has_value() && !text->empty();
}

// Writes key when the text is present and not empty.
inline void putText(Json& map, std::string_view key, const std::optional<std::string>& text) {
  if (isPresent(text)) map[std::string(key)] = *text;
}

inline void putText(Json& map, std::string_view key, const std::string& text) {
  if (!text.empty()) map[std::string(key)] = text;
}

// Writes key when the value is present.
template <typename T>
void putIfSet(Json& map, std::string_view key, const std::optional<T>& value) {
  if (value.has_value()) map[std::string(key)] = *value;
}

}  // namespace mensalo
