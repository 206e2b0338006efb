#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "src/models/json.h"

namespace mensalo {

// The answer of the version check on the login screen.
struct CheckVersionStatus {
  bool success = false;
  std::optional<std::string> title;
  std::optional<std::string> message;
  std::optional<std::string> iosLink;
  std::optional<std::string> androidLink;
  std::optional<std::string> webLink;
  std::optional<std::string> linuxLink;
  std::optional<std::string> windowsLink;
  std::optional<std::string> version;
  std::optional<std::int64_t> errorCode;

  // Reads a result of the public data bridge: the texts only from its "body" map.
  static CheckVersionStatus fromRequestMap(const Json& map);
  // The backend refused the version and said why or which version to install.
  bool hasUpdateInformation() const;
};

}  // namespace mensalo
