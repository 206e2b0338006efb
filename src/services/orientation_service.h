#pragma once

#include "mensalo/async/future.h"

namespace mensalo {

// The screen orientation hook of the start-up. The desktop locks no orientation; the flag only
// records that the start-up has run it.
class OrientationService {
 public:
  static Future<void> applyForDevice();
  static bool applied();
};

}  // namespace mensalo
