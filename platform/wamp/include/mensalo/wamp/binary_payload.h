#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mensalo/wamp/json.h"

namespace mensalo::wamp {

// Byte strings travel inside JSON as this six-character marker followed by their Base64 text.
inline constexpr std::string_view kBinaryMarker = "\\u0000";

std::string base64Encode(const Bytes& bytes);
// Standard alphabet with padding; nullopt for anything else (never throws).
std::optional<Bytes> base64Decode(std::string_view text);

// The marker form of bytes.
std::string toBinaryString(const Bytes& bytes);
// The bytes of a marker string, or nullopt when the value is no valid marker string.
std::optional<Bytes> fromBinaryString(std::string_view text);

// Replaces every byte string (a Json binary value) at any depth by its marker form.
Json encodeBinaryValues(const Json& value);
// Replaces every marker string at any depth by a Json binary value; other strings stay.
void decodeBinaryValuesInPlace(Json& value);

// A Json binary value holding the bytes.
Json binaryValue(const Bytes& bytes);
// The bytes of a Json binary value.
Bytes bytesOf(const Json& binary);

}  // namespace mensalo::wamp
