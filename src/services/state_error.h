#pragma once

#include <stdexcept>

namespace mensalo {

// An operation met a state of the service, the session or the backend that does not let it go
// on; the message says which.
class StateError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace mensalo
