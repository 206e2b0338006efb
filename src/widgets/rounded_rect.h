#pragma once

#include <cairomm/context.h>

namespace mensalo {

// Adds a closed rounded rectangle to the path; the radius is limited to half the shorter side.
void roundedRectPath(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double width,
                     double height, double radius);

}  // namespace mensalo
