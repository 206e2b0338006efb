#pragma once

#include <vector>

#include "mensalo/ui/text_warmup.h"

namespace mensalo {

// The fonts the signed-out first screen (the login screen with its menu) lays its text out in,
// loaded ahead on a worker while the screen is built.
std::vector<ui::WarmFont> firstScreenFonts();

}  // namespace mensalo
