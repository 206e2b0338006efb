#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mensalo {

// Bytes from the system's cryptographically secure source (getrandom); throws std::system_error
// when the source fails.
std::vector<std::uint8_t> secureRandomBytes(std::size_t count);

// A whole number drawn uniformly from 0 to max (inclusive), from the secure source.
std::uint64_t secureRandomUpTo(std::uint64_t max);

// A version 4 UUID from the secure source, in its 36-character lower-case form.
std::string secureUuidV4();

}  // namespace mensalo
