/*
 * Builds a closed outline from four quarter arcs, which Cairo joins with straight edges.
 */
#include "src/widgets/rounded_rect.h"

#include <algorithm>
#include <cmath>

namespace mensalo {

void roundedRectPath(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w,
                     double h, double r) {
  r = std::max(0.0, std::min({r, w / 2, h / 2}));
  // Keeps an earlier current point from being joined to the first arc by a line.
  cr->begin_new_sub_path();
  cr->arc(x + w - r, y + r, r, -M_PI / 2, 0);
  cr->arc(x + w - r, y + h - r, r, 0, M_PI / 2);
  cr->arc(x + r, y + h - r, r, M_PI / 2, M_PI);
  cr->arc(x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cr->close_path();
}

}  // namespace mensalo
