#pragma once

#include <stdexcept>
#include <string>

namespace mensalo {

// A text or a reply did not have the expected shape; the message says which rule it broke.
class FormatException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace mensalo
