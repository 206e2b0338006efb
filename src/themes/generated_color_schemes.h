#pragma once

#include "src/themes/color_scheme.h"

// The tonal-spot schemes of the tenant seeds, before each tenant's fixed roles are applied.
namespace mensalo::generated {

extern const ColorScheme kOrvLight;
extern const ColorScheme kOrvDark;
extern const ColorScheme kPlattoraLight;
extern const ColorScheme kPlattoraDark;
extern const ColorScheme kVikLight;
extern const ColorScheme kVikDark;

}  // namespace mensalo::generated
