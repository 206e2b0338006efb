#pragma once

#include <map>
#include <string>

namespace mensalo {

// The parts of a location text the router reads: path, query and fragment.
struct Uri {
  std::string path = "/";
  // The raw query without "?", as written.
  std::string query;
  std::string fragment;
  bool hasFragment = false;

  // Percent-decoded query parameters ("+" reads as a blank); the first of repeated names wins.
  std::map<std::string, std::string> queryParameters() const;

  static Uri parse(const std::string& text);
  std::string toString() const;
  Uri withPath(std::string newPath) const;
};

// Percent-decodes text; malformed escapes stay as written.
std::string percentDecode(const std::string& text, bool plusIsSpace);

}  // namespace mensalo
