/*
 * Converts byte strings between raw bytes, padded Base64 text and the marker-prefixed strings in
 * which they travel through JSON. Encoding returns a new value tree with each Json binary turned
 * into such a string. Decoding rewrites a tree in place, and a string without the marker, or with
 * broken Base64 after it, stays as it was.
 */
#include "mensalo/wamp/binary_payload.h"

#include <array>
#include <vector>

namespace mensalo::wamp {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string base64Encode(const Bytes& bytes) {
  std::string out;
  // Every started group of three bytes gives four characters: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  // One or two bytes are left over, and the missing ones count as zero bits. The single byte 0x4D
  // gives the sextets 19 and 16, so "TQ==".
  if (i + 1 == bytes.size()) {
    std::uint32_t n = bytes[i] << 16;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<Bytes> base64Decode(std::string_view text) {
  // Text without its padding is refused here; empty text passes and gives empty bytes.
  if (text.size() % 4 != 0) return std::nullopt;
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    std::array<int, 4> v{};
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + k];
      // Padding counts only in the last two places of the last group. Anywhere else '=' reaches
      // sextet(), which gives -1 and so refuses the text.
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++padding;
        continue;
      }
      if (padding > 0) return std::nullopt;  // data after padding
      v[k] = sextet(c);
      if (v[k] < 0) return std::nullopt;
    }
    std::uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<std::uint8_t>((n >> 16) & 0xFF));
    // Each padding character drops one byte: "TQ==" has two and gives back only 0x4D.
    if (padding < 2) out.push_back(static_cast<std::uint8_t>((n >> 8) & 0xFF));
    if (padding < 1) out.push_back(static_cast<std::uint8_t>(n & 0xFF));
  }
  return out;
}

std::string toBinaryString(const Bytes& bytes) {
  return std::string(kBinaryMarker) + base64Encode(bytes);
}

std::optional<Bytes> fromBinaryString(std::string_view text) {
  // substr() clamps its length, so a text shorter than the marker simply compares unequal.
  if (text.substr(0, kBinaryMarker.size()) != kBinaryMarker) return std::nullopt;
  return base64Decode(text.substr(kBinaryMarker.size()));
}

Json binaryValue(const Bytes& bytes) {
  return Json::binary(Json::binary_t::container_type(bytes));
}

Bytes bytesOf(const Json& binary) {
  const auto& b = binary.get_binary();
  return Bytes(b.begin(), b.end());
}

Json encodeBinaryValues(const Json& value) {
  if (value.is_binary()) return toBinaryString(bytesOf(value));
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& v : value)
      out.push_back(encodeBinaryValues(v));
    return out;
  }
  if (value.is_object()) {
    Json out = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it)
      out[it.key()] = encodeBinaryValues(*it);
    return out;
  }
  return value;
}

void decodeBinaryValuesInPlace(Json& value) {
  // A walk with its own stack: a peer's nesting never becomes recursion.
  std::vector<Json*> pending{&value};
  while (!pending.empty()) {
    Json* v = pending.back();
    pending.pop_back();
    // Replacing a string changes only that node and no container is resized, so the pointers still
    // pending stay valid. Map keys are not decoded.
    if (v->is_string()) {
      if (auto bytes = fromBinaryString(v->get_ref<const std::string&>())) *v = binaryValue(*bytes);
    } else if (v->is_array() || v->is_object()) {
      for (auto& child : *v)
        pending.push_back(&child);
    }
  }
}

}  // namespace mensalo::wamp
