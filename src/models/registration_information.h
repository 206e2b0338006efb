/*
 * Declares a plain value type for registration options, filled from a JSON map and without a way
 * back to one.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "src/models/cash_control_limit.h"
#include "src/models/map_reader.h"

namespace mensalo {

// The registration options of a school or client group.
struct RegistrationInformation {
  // False is also what updateFromMap sets when the map gives no value.
  bool requestChipId = false;
  std::optional<std::string> requestChipIdText;
  std::optional<std::string> companyName;
  std::optional<std::string> sepaCreditorId;
  std::vector<CashControlLimit> cashControlLimits;
  bool registrationNoBankDataNeeded = false;
  std::vector<std::string> files;

  static RegistrationInformation fromMap(const Json& map);
  void updateFromMap(const Json& map);
};

}  // namespace mensalo
