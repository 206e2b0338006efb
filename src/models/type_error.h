#pragma once

#include <stdexcept>
#include <string>

namespace mensalo {

// A map value had another type than the field that reads it accepts.
class TypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace mensalo
