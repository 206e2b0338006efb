#pragma once

#include <string>

#include "src/models/map_reader.h"

namespace mensalo {

inline constexpr const char* kDefaultChangeContractLinkName = "Zur Webseite";

// The contract-change notice returned after sign-in.
struct ChangeContract {
  // A new notice. defaultLink is the link under it when the backend names none: a web-site
  // address of the configuration (TenantConfig::changeContractLink).
  explicit ChangeContract(std::string defaultLink);

  std::string defaultLink;
  bool showChangeDialogInOrderSystem = false;
  std::string changeDialogContentApp;
  std::string changeDialogContentAppLink;
  std::string changeDialogContentAppLinkName = kDefaultChangeContractLinkName;

  // Applies the keyword arguments of the reply.
  void updateFromMap(const Json& map);
};

}  // namespace mensalo
