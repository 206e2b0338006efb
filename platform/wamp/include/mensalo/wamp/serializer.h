#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mensalo/wamp/json.h"

namespace mensalo::wamp {

// WAMP over JSON: one array per text message. Byte strings (Json binary values) travel as marker
// strings; decoding turns them back. Decoding never throws: a rejected text gives no message.
class JsonSerializer {
 public:
  // Deepest nesting of lists and maps a peer's message may have, the message array itself
  // counting as one; far above anything the backend sends. A deeper text is refused before it is
  // parsed, so that nothing recurses on the depth of outside input.
  static constexpr int kMaxNesting = 256;

  // What one text gave. A message to deliver; or a refusal: the peer broke the protocol and the
  // connection ends; or neither: an array of a type code outside this library's range, ignored
  // like every other unknown type.
  struct Decoded {
    std::optional<Json> message;
    // Why the text was refused, worded to follow "message" ("that is not valid JSON"); empty
    // when it was not.
    std::string refusal;
    // Refused for nesting deeper than kMaxNesting.
    bool tooDeep = false;
  };

  virtual ~JsonSerializer() = default;

  std::string encode(const Json& message) const;
  Decoded read(std::string_view text) const;
  std::optional<Json> decode(std::string_view text) const { return read(text).message; }

  // True when the array has the shape its type code demands (unknown type codes pass).
  static bool isWellFormed(const Json& message);
  // Applies the binary payload rules to a well-formed message, in place.
  static void decodePayloads(Json& message);

 protected:
  // The message that a parsed value of at most kMaxNesting levels stands for, or nullopt to
  // reject it; a serializer that accepts further forms extends this.
  virtual std::optional<Json> decodeValue(Json value) const;
};

// Whether a JSON text nests lists and maps deeper than maxDepth; counted in one pass without
// parsing. Exact for valid JSON; an invalid text fails its parse anyway.
bool nestsDeeperThan(std::string_view text, int maxDepth);

// Parses outside JSON that nests at most JsonSerializer::kMaxNesting levels; anything else,
// invalid or deeper, gives a discarded value. Never throws.
Json parseBoundedJson(std::string_view text);

}  // namespace mensalo::wamp
