/*
 * Implements typed reads from a JSON object, built on value, which folds missing and null into
 * nullptr. Strict reads throw through typeError when the type does not match, and tolerant ones
 * return nothing instead. Whole-number results go through truncateToWholeNumber, which keeps them
 * inside the signed 64-bit range. Returned pointers refer into the JSON given to the reader, so
 * that JSON must outlive both them and the reader.
 */
#include "src/models/map_reader.h"

#include <cmath>
#include <limits>

namespace mensalo {
namespace {

// Signed and unsigned integers share one name because the strict reads treat them alike.
const char* typeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "whole number";
    case Json::value_t::number_float:
      return "floating-point number";
    case Json::value_t::string:
      return "text";
    case Json::value_t::array:
      return "list";
    case Json::value_t::object:
      return "map";
    default:
      return "other value";
  }
}

}  // namespace

// Builds a message such as "'title': expected text, got list"; it names the type of the actual
// value and leaves its content out.
TypeError MapReader::typeError(std::string_view key, std::string_view expected,
                               const Json& actual) {
  std::string message = "'";
  message += key;
  message += "': expected ";
  message += expected;
  message += ", got ";
  message += typeName(actual);
  return TypeError(message);
}

const Json* MapReader::value(std::string_view key) const {
  if (!map_.is_object()) return nullptr;
  auto it = map_.find(key);
  if (it == map_.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<std::string> MapReader::text(std::string_view key) const {
  const Json* v = value(key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_string()) throw typeError(key, "text", *v);
  return v->get_ref<const std::string&>();
}

std::optional<bool> MapReader::boolean(std::string_view key) const {
  const Json* v = value(key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_boolean()) throw typeError(key, "boolean", *v);
  return v->get<bool>();
}

std::optional<std::int64_t> MapReader::wholeNumber(std::string_view key) const {
  const Json* v = value(key);
  if (v == nullptr) return std::nullopt;
  // is_number_integer also holds for unsigned values, so one above the signed maximum passes and
  // is then clamped.
  if (!v->is_number_integer()) throw typeError(key, "whole number", *v);
  return truncateToWholeNumber(*v);
}

std::optional<double> MapReader::number(std::string_view key) const {
  const Json* v = value(key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_number()) throw typeError(key, "number", *v);
  return v->get<double>();
}

std::optional<double> MapReader::floatingPoint(std::string_view key) const {
  const Json* v = value(key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_number_float()) throw typeError(key, "floating-point number", *v);
  return v->get<double>();
}

std::optional<std::int64_t> MapReader::truncatedNumber(std::string_view key) const {
  const Json* v = value(key);
  if (v == nullptr) return std::nullopt;
  if (!v->is_number()) throw typeError(key, "number", *v);
  // truncateToWholeNumber would turn NaN into 0 and clamp an infinity, so both are refused first.
  if (v->is_number_float() && !std::isfinite(v->get<double>())) {
    throw typeError(key, "finite number", *v);
  }
  return truncateToWholeNumber(*v);
}

const Json* MapReader::map(std::string_view key) const {
  const Json* v = value(key);
  if (v == nullptr) return nullptr;
  if (!v->is_object()) throw typeError(key, "map", *v);
  return v;
}

const Json* MapReader::list(std::string_view key) const {
  const Json* v = value(key);
  if (v == nullptr) return nullptr;
  if (!v->is_array()) throw typeError(key, "list", *v);
  return v;
}

// The result does not tell a wrongly typed value from a missing one; a caller that needs the
// difference must use the strict read.
std::optional<std::string> MapReader::tolerantText(std::string_view key) const {
  const Json* v = value(key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->get_ref<const std::string&>();
}

std::optional<bool> MapReader::tolerantBoolean(std::string_view key) const {
  const Json* v = value(key);
  if (v == nullptr || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::optional<double> MapReader::tolerantNumber(std::string_view key) const {
  const Json* v = value(key);
  if (v == nullptr || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

const Json* MapReader::tolerantMap(std::string_view key) const {
  const Json* v = value(key);
  return v != nullptr && v->is_object() ? v : nullptr;
}

const Json* MapReader::tolerantList(std::string_view key) const {
  const Json* v = value(key);
  return v != nullptr && v->is_array() ? v : nullptr;
}

std::optional<std::vector<std::string>> MapReader::texts(std::string_view key) const {
  const Json* items = list(key);
  if (items == nullptr) return std::nullopt;
  std::vector<std::string> result;
  result.reserve(items->size());
  for (const Json& element : *items) {
    // One element that is no text fails the entire read, unlike textElements, which drops it.
    if (!element.is_string()) throw typeError(key, "list of texts", element);
    result.push_back(element.get<std::string>());
  }
  return result;
}

std::vector<std::string> textElements(const Json& list) {
  std::vector<std::string> result;
  for (const Json& element : list) {
    if (element.is_string()) result.push_back(element.get<std::string>());
  }
  return result;
}

// Unsigned values are capped, signed ones pass unchanged, and floating-point ones lose their
// fraction, so -2.7 gives -2.
std::int64_t truncateToWholeNumber(const Json& number) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  // This test must come before is_number_integer, which is also true for unsigned values; reading
  // a large one as signed would not preserve it.
  if (number.is_number_unsigned()) {
    auto u = number.get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(kMax) ? kMax : static_cast<std::int64_t>(u);
  }
  if (number.is_number_integer()) return number.get<std::int64_t>();
  double d = std::trunc(number.get<double>());
  // Comparisons with NaN are false, so the range checks below would let it through to a cast with
  // undefined behaviour.
  if (std::isnan(d)) return 0;
  // 2^63 is exactly representable; anything at or beyond it clamps.
  if (d >= 9223372036854775808.0) return kMax;
  // The lower bound is itself a valid result, so only values below it clamp; the upper bound is
  // one past the maximum and therefore clamps too.
  if (d < -9223372036854775808.0) return kMin;
  return static_cast<std::int64_t>(d);
}

}  // namespace mensalo
