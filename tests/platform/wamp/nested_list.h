#pragma once

#include "mensalo/wamp/json.h"

namespace mensalo {

// A list nested depth levels deep, built without recursion.
inline Json nestedList(int depth) {
  Json v = Json::array();
  for (int i = 1; i < depth; ++i) {
    Json outer = Json::array();
    outer.push_back(std::move(v));
    v = std::move(outer);
  }
  return v;
}

}  // namespace mensalo
