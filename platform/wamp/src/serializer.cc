#include "mensalo/wamp/serializer.h"

#include <limits>
#include <vector>

#include "mensalo/wamp/binary_payload.h"
#include "mensalo/wamp/messages.h"

namespace mensalo::wamp {

namespace {

constexpr std::int64_t kMaxId = 9007199254740992;  // 2^53

bool isId(const Json& v, bool allowZero = false) {
  if (!v.is_number_integer()) return false;
  if (v.is_number_unsigned()) {
    auto n = v.get<std::uint64_t>();
    return (allowZero || n > 0) && n <= static_cast<std::uint64_t>(kMaxId);
  }
  auto n = v.get<std::int64_t>();
  return (allowZero ? n >= 0 : n > 0) && n <= kMaxId;
}

bool isUri(const Json& v) {
  return v.is_string();
}

// Arguments from index start: [list [dict]] or a single payload string.
bool argumentsWellFormed(const Json& m, std::size_t start) {
  std::size_t n = m.size();
  if (n < start) return false;
  if (n == start) return true;
  if (n == start + 1 && m[start].is_string()) return true;  // binary payload, checked later
  if (!m[start].is_array()) return false;
  if (n == start + 1) return true;
  return n == start + 2 && m[start + 1].is_object();
}

}  // namespace

std::string JsonSerializer::encode(const Json& message) const {
  return encodeBinaryValues(message).dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool JsonSerializer::isWellFormed(const Json& m) {
  if (!m.is_array() || m.empty() || !m[0].is_number_integer()) return false;
  std::size_t n = m.size();
  switch (m[0].get<std::int64_t>()) {
    case kHello:
      return n == 3 && isUri(m[1]) && m[2].is_object();
    case kWelcome:
      return n == 3 && isId(m[1]) && m[2].is_object();
    case kAbort:
    case kGoodbye:
      return n == 3 && m[1].is_object() && isUri(m[2]);
    case kChallenge:
    case kAuthenticate:
      return n == 3 && m[1].is_string() && m[2].is_object();
    case kError:
      return n >= 5 && m[1].is_number_integer() && isId(m[2]) && m[3].is_object() && isUri(m[4]) &&
             argumentsWellFormed(m, 5);
    case kSubscribe:
      return n == 4 && isId(m[1]) && m[2].is_object() && isUri(m[3]);
    case kSubscribed:
    case kUnsubscribe:
      return n == 3 && isId(m[1]) && isId(m[2]);
    case kUnsubscribed:
      // Request id 0 with details is the router revoking a subscription.
      return (n == 2 && isId(m[1])) || (n == 3 && isId(m[1], true) && m[2].is_object());
    case kEvent:
      return n >= 4 && isId(m[1]) && isId(m[2]) && m[3].is_object() && argumentsWellFormed(m, 4);
    case kCall:
    case kPublish:
      return n >= 4 && isId(m[1]) && m[2].is_object() && isUri(m[3]) && argumentsWellFormed(m, 4);
    case kResult:
      return n >= 3 && isId(m[1]) && m[2].is_object() && argumentsWellFormed(m, 3);
    case kPublished:
      return n == 3 && isId(m[1]) && isId(m[2]);
    default: {
      // Other type codes pass to be ignored, but only those that stay themselves as an int.
      auto code = m[0].get<std::int64_t>();
      return code >= 0 && code <= std::numeric_limits<int>::max();
    }
  }
}

void JsonSerializer::decodePayloads(Json& m) {
  int start = argumentsIndex(m[0].get<int>());
  if (start < 0 || m.size() <= static_cast<std::size_t>(start)) return;
  auto s = static_cast<std::size_t>(start);
  if (m.size() == s + 1 && m[s].is_string()) {
    // Sole element after the fixed part: the message's own payload when it is a marker
    // string; any other string is left for the reader to reject or ignore.
    if (auto bytes = fromBinaryString(m[s].get_ref<const std::string&>())) {
      m[s] = binaryValue(*bytes);
    }
    return;
  }
  for (std::size_t i = s; i < m.size(); ++i)
    decodeBinaryValuesInPlace(m[i]);
}

std::optional<Json> JsonSerializer::decodeValue(Json value) const {
  if (!isWellFormed(value)) return std::nullopt;
  decodePayloads(value);
  return value;
}

namespace {

// Decoded::refusal for a value that was not taken, from whether it is a non-empty array and its
// first element.
std::string refusalFor(bool nonEmptyArray, const Json& typeCode) {
  if (!nonEmptyArray || !typeCode.is_number_integer()) return "that is no WAMP message";
  constexpr auto kMaxCode = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  if (typeCode.is_number_unsigned() ? typeCode.get<std::uint64_t>() > kMaxCode
                                    : typeCode.get<std::int64_t>() < 0 ||
                                          typeCode.get<std::int64_t>() > std::int64_t{kMaxCode}) {
    return "";
  }
  return "of type " + typeCode.dump() + " in a form WAMP does not allow";
}

}  // namespace

JsonSerializer::Decoded JsonSerializer::read(std::string_view text) const {
  Decoded out;
  if (nestsDeeperThan(text, kMaxNesting)) {
    out.tooDeep = true;
    out.refusal = "nested deeper than " + std::to_string(kMaxNesting) + " levels";
    return out;
  }
  try {
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded()) {
      // Also a number beyond what a double holds (1e400) and a lone surrogate (\ud800).
      out.refusal = "that is not valid JSON";
      return out;
    }
    // What a refusal is worded from, kept before decodeValue takes the value.
    const bool nonEmptyArray = value.is_array() && !value.empty();
    Json typeCode = nonEmptyArray ? value[0] : Json();
    out.message = decodeValue(std::move(value));
    if (!out.message) out.refusal = refusalFor(nonEmptyArray, typeCode);
  } catch (...) {
    // Out of memory, or a reader that failed: the text is refused.
    out.message.reset();
    out.refusal = "that could not be read";
  }
  return out;
}

bool nestsDeeperThan(std::string_view text, int maxDepth) {
  int depth = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {
      // Skip the string: to its closing quote, stepping over escaped characters.
      for (i = text.find_first_of("\\\"", i + 1); i != std::string_view::npos;
           i = text.find_first_of("\\\"", i + 2)) {
        if (text[i] == '"') break;
      }
      if (i == std::string_view::npos) return false;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
    ++i;
  }
  return false;
}

Json parseBoundedJson(std::string_view text) {
  if (nestsDeeperThan(text, JsonSerializer::kMaxNesting)) return Json(Json::value_t::discarded);
  try {
    return Json::parse(text.begin(), text.end(), nullptr, false);
  } catch (...) {
    return Json(Json::value_t::discarded);
  }
}

}  // namespace mensalo::wamp
