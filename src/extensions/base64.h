#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mensalo {

// Standard alphabet, with padding.
std::string base64Encode(const std::vector<std::uint8_t>& bytes);

// Accepts the standard and the URL-safe alphabet; the length must be a multiple of four with at
// most two padding characters at the end. Nothing for any other text.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

}  // namespace mensalo
