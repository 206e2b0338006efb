/*
 * Splits a location text into path, query and fragment and joins it again, leaving the parts as
 * written. Decoding happens only on request, in queryParameters() and percentDecode().
 */
#include "mensalo/router/uri.h"

namespace mensalo {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percentDecode(const std::string& text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Both digits must be present: "%2F" gives 2 * 16 + 15 = 47, a "/", while "%2" at the end
    // stays as it is.
    if (c == '%' && i + 2 < text.size()) {
      int hi = hexValue(text[i + 1]);
      int lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(plusIsSpace && c == '+' ? ' ' : c);
  }
  return out;
}

std::map<std::string, std::string> Uri::queryParameters() const {
  std::map<std::string, std::string> params;
  std::size_t start = 0;
  while (start <= query.size() && !query.empty()) {
    std::size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    std::string pair = query.substr(start, end - start);
    if (!pair.empty()) {
      std::size_t eq = pair.find('=');
      // Decoding comes after the split, so an escaped "&" stays inside its value: "a=1%262" gives
      // "1&2". A name without "=" gets an empty value.
      std::string name = percentDecode(pair.substr(0, eq), true);
      std::string value = eq == std::string::npos ? "" : percentDecode(pair.substr(eq + 1), true);
      params.emplace(std::move(name), std::move(value));
    }
    start = end + 1;
  }
  return params;
}

Uri Uri::parse(const std::string& text) {
  Uri uri;
  std::string rest = text;
  // The fragment is cut off first, so a "?" behind the "#" belongs to it: "/a?x=1#t?b" has query
  // "x=1" and fragment "t?b".
  if (std::size_t hash = rest.find('#'); hash != std::string::npos) {
    uri.fragment = rest.substr(hash + 1);
    uri.hasFragment = true;
    rest.resize(hash);
  }
  if (std::size_t q = rest.find('?'); q != std::string::npos) {
    uri.query = rest.substr(q + 1);
    rest.resize(q);
  }
  uri.path = rest.empty() ? "/" : rest;
  return uri;
}

std::string Uri::toString() const {
  std::string out = path;
  // A bare "?" is lost, but a bare "#" survives through hasFragment.
  if (!query.empty()) out += "?" + query;
  if (hasFragment) out += "#" + fragment;
  return out;
}

Uri Uri::withPath(std::string newPath) const {
  Uri copy = *this;
  copy.path = std::move(newPath);
  return copy;
}

}  // namespace mensalo
