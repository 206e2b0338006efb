#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mensalo/wamp/json.h"

namespace mensalo::wamp {

// WAMP over JSON: one array per text message. Byte strings (Json binary values) travel as marker
// strings; decoding turns them back. Decoding never throws: a rejected text gives nullopt.
class JsonSerializer {
 public:
  virtual ~JsonSerializer() = default;

  std::string encode(const Json& message) const;
  virtual std::optional<Json> decode(std::string_view text) const;

  // True when the array has the shape its type code demands (unknown type codes pass).
  static bool isWellFormed(const Json& message);
  // Applies the binary payload rules to a well-formed message.
  static Json decodePayloads(const Json& message);
};

}  // namespace mensalo::wamp
