#pragma once

#include <stdexcept>

namespace mensalo {

// An operation that needs the signed-in user's session found none (none yet, or the connection
// is being restored).
class NoSessionError : public std::runtime_error {
 public:
  NoSessionError() : std::runtime_error("no session") {}
};

}  // namespace mensalo
