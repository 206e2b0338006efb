#include "src/extensions/base64.h"

#include "mensalo/wamp/binary_payload.h"

namespace mensalo {

// The one Base64 codec is the protocol's; the application adds only the URL-safe alphabet.
std::string base64Encode(const std::vector<std::uint8_t>& bytes) {
  return wamp::base64Encode(bytes);
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
  std::string standard(text);
  for (char& c : standard) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  return wamp::base64Decode(standard);
}

}  // namespace mensalo
