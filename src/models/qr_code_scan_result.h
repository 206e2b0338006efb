#pragma once

#include <optional>
#include <string>

#include "src/models/client_group.h"
#include "src/models/school.h"

namespace mensalo {

// What a registration QR code resolves to; every field none is the result of a failed
// resolution.
struct QRCodeScanResult {
  std::optional<School> school;
  std::optional<ClientGroup> clientGroup;
  // The daily shop limit the code fixes.
  std::optional<double> cashControlLimit;
  std::optional<bool> requestChipId;
  std::optional<std::string> requestChipIdText;

  bool isEmpty() const {
    return !school && !clientGroup && !cashControlLimit && !requestChipId && !requestChipIdText;
  }
};

}  // namespace mensalo
