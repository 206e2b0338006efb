#pragma once

#include <string>

#include "src/models/map_reader.h"

namespace mensalo {

// The link under a contract-change notice when the backend names none.
inline constexpr const char* kDefaultChangeContractLink = "https://www.mensalo.example";
inline constexpr const char* kDefaultChangeContractLinkName = "Zur Webseite";

// The contract-change notice returned after sign-in.
struct ChangeContract {
  bool showChangeDialogInOrderSystem = false;
  std::string changeDialogContentApp;
  std::string changeDialogContentAppLink = kDefaultChangeContractLink;
  std::string changeDialogContentAppLinkName = kDefaultChangeContractLinkName;

  // Applies the keyword arguments of the reply.
  void updateFromMap(const Json& map);
};

}  // namespace mensalo
