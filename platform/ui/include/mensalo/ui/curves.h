#pragma once

#include <algorithm>

namespace mensalo::ui {

// Easing curves of the animations: progress for t in 0..1 (t is clamped; 0 and 1 map to
// themselves).
enum class Curve { linear, easeInOut, easeOut, easeOutCubic, decelerate };

namespace detail {

// y of the cubic Bezier from (0,0) to (1,1) with control points (x1,y1) and (x2,y2) at x = t,
// found by bisection on the monotonic x.
inline double cubicBezier(double x1, double y1, double x2, double y2, double t) {
  auto at = [](double a, double b, double s) {
    return 3 * a * (1 - s) * (1 - s) * s + 3 * b * (1 - s) * s * s + s * s * s;
  };
  double lo = 0, hi = 1;
  for (int i = 0; i < 40; ++i) {
    double mid = (lo + hi) / 2;
    if (at(x1, x2, mid) < t) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return at(y1, y2, (lo + hi) / 2);
}

}  // namespace detail

inline double transform(Curve curve, double t) {
  t = std::clamp(t, 0.0, 1.0);
  if (t == 0.0 || t == 1.0) return t;
  switch (curve) {
    case Curve::linear:
      return t;
    case Curve::easeInOut:
      return detail::cubicBezier(0.42, 0.0, 0.58, 1.0, t);
    case Curve::easeOut:
      return detail::cubicBezier(0.0, 0.0, 0.58, 1.0, t);
    case Curve::easeOutCubic:
      return detail::cubicBezier(0.215, 0.61, 0.355, 1.0, t);
    case Curve::decelerate:
      return 1.0 - (1.0 - t) * (1.0 - t);
  }
  return t;
}

}  // namespace mensalo::ui
