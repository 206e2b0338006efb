#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

namespace mensalo {

using Json = nlohmann::ordered_json;

}  // namespace mensalo

namespace mensalo::wamp {

using Bytes = std::vector<std::uint8_t>;

}  // namespace mensalo::wamp
