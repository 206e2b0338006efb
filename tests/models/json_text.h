#pragma once

#include <string>

#include "src/models/json.h"

namespace mensalo::test {

// The record tests' replies, written as JSON text.
inline Json parse(const std::string& text) {
  return Json::parse(text);
}

}  // namespace mensalo::test
