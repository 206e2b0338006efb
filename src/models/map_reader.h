#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/extensions/text.h"
#include "src/models/json.h"
#include "src/models/type_error.h"

namespace mensalo {

// Typed lookups by key in a decoded JSON object. A missing key and a null value read alike
// (nothing). Strict reads throw TypeError for a value of another type; tolerant reads treat it as
// missing. A value that is no object reads as an empty map.
class MapReader {
 public:
  explicit MapReader(const Json& map) : map_(map) {}

  // The value under key, or nullptr when missing or null.
  const Json* value(std::string_view key) const;
  bool has(std::string_view key) const { return value(key) != nullptr; }

  std::optional<std::string> text(std::string_view key) const;
  std::optional<bool> boolean(std::string_view key) const;
  // Only a whole number (1.0 is refused).
  std::optional<std::int64_t> wholeNumber(std::string_view key) const;
  // A whole or a floating-point number, held as floating-point.
  std::optional<double> number(std::string_view key) const;
  // Only a floating-point number (1 is refused).
  std::optional<double> floatingPoint(std::string_view key) const;
  // Any number, truncated toward zero.
  std::optional<std::int64_t> truncatedNumber(std::string_view key) const;
  const Json* map(std::string_view key) const;
  const Json* list(std::string_view key) const;

  std::optional<std::string> tolerantText(std::string_view key) const;
  std::optional<bool> tolerantBoolean(std::string_view key) const;
  std::optional<double> tolerantNumber(std::string_view key) const;
  const Json* tolerantMap(std::string_view key) const;
  const Json* tolerantList(std::string_view key) const;

  // A strict list whose elements must all be maps, each built with build; nothing when missing.
  template <typename T>
  std::optional<std::vector<T>> records(std::string_view key,
                                        const std::function<T(const Json&)>& build) const {
    const Json* items = list(key);
    if (items == nullptr) return std::nullopt;
    std::vector<T> result;
    result.reserve(items->size());
    for (const Json& element : *items) {
      if (!element.is_object()) throw typeError(key, "map", element);
      result.push_back(build(element));
    }
    return result;
  }

  // A strict list whose elements must all be texts; nothing when missing.
  std::optional<std::vector<std::string>> texts(std::string_view key) const;

  static TypeError typeError(std::string_view key, std::string_view expected, const Json& actual);

 private:
  const Json& map_;
};

// The map elements of a list built with build, other elements skipped.
template <typename T, typename Build>
std::vector<T> mapElements(const Json& list, Build build) {
  std::vector<T> result;
  for (const Json& element : list) {
    if (element.is_object()) result.push_back(build(element));
  }
  return result;
}

// The merge rule: a present value replaces the field, a missing one keeps it.
template <typename T>
void keepValue(std::optional<T>& field, std::optional<T> value) {
  if (value.has_value()) field = std::move(value);
}

// The merge rule for a strict list of records built with T::fromMap.
template <typename T>
void keepRecordList(std::optional<std::vector<T>>& field, const MapReader& r,
                    std::string_view key) {
  keepValue(field, r.records<T>(key, T::fromMap));
}

// The text elements of a list, other elements skipped.
std::vector<std::string> textElements(const Json& list);

// A number as a whole number, truncated toward zero (and clamped to the whole-number range).
std::int64_t truncateToWholeNumber(const Json& number);

}  // namespace mensalo
