#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/embedding/method_channel.h"

namespace mensalo::plugins {

// Why a write failed: the step's errno, its name ("ENOSPC") and its English description.
struct WriteFailure {
  int errorNumber = 0;
  std::string errorName;
  std::string description;
};

// Writes bytes to path so that a failure leaves any existing file as it was: the bytes go to a
// temporary file beside it, which then replaces it. A link is replaced at its target; a device or
// pipe is written into.
std::optional<WriteFailure> writeFileReplacing(const std::string& path,
                                               const std::vector<std::uint8_t>& bytes);

// "saveFile" {path, bytes} -> null; a failure answers its errno name as code, the description as
// message and {errno, path} as details.
void handleFileSaverCall(const std::string& method, const embedding::Json& arguments,
                         std::shared_ptr<embedding::MethodResult> result);

}  // namespace mensalo::plugins
