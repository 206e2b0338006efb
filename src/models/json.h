#pragma once

#include <nlohmann/json.hpp>

namespace mensalo {

// The decoded JSON of the backend: keeps the insertion order of keys and tells 1 from 1.0.
using Json = nlohmann::ordered_json;

}  // namespace mensalo
