#include "src/widgets/backdrop_blur.h"

#include <cairomm/context.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mensalo {
namespace {

// Box widths whose three passes approximate a Gaussian of sigma.
std::vector<int> boxesForGauss(double sigma, int n) {
  double wIdeal = std::sqrt((12 * sigma * sigma / n) + 1);
  int wl = static_cast<int>(std::floor(wIdeal));
  if (wl % 2 == 0) wl--;
  int wu = wl + 2;
  double mIdeal = (12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4 * wl - 4);
  int m = static_cast<int>(std::round(mIdeal));
  std::vector<int> sizes;
  for (int i = 0; i < n; ++i)
    sizes.push_back(i < m ? wl : wu);
  return sizes;
}

// One running-sum pass along rows (stride 4 bytes) or columns, edge pixels extended.
void boxPass(const std::uint8_t* src, std::uint8_t* dst, int count, int lines, int step,
             int lineStep, int radius) {
  if (radius <= 0) {
    for (int l = 0; l < lines; ++l) {
      for (int i = 0; i < count; ++i) {
        const std::uint8_t* s = src + l * lineStep + i * step;
        std::uint8_t* d = dst + l * lineStep + i * step;
        std::copy(s, s + 4, d);
      }
    }
    return;
  }
  const int window = 2 * radius + 1;
  for (int l = 0; l < lines; ++l) {
    const std::uint8_t* line = src + l * lineStep;
    std::uint8_t* out = dst + l * lineStep;
    for (int c = 0; c < 4; ++c) {
      auto at = [&](int i) {
        return static_cast<int>(line[std::clamp(i, 0, count - 1) * step + c]);
      };
      int sum = 0;
      for (int i = -radius; i <= radius; ++i)
        sum += at(i);
      for (int i = 0; i < count; ++i) {
        out[i * step + c] = static_cast<std::uint8_t>((sum + window / 2) / window);
        sum += at(i + radius + 1) - at(i - radius);
      }
    }
  }
}

}  // namespace

void blurImageSurface(const Cairo::RefPtr<Cairo::ImageSurface>& surface, double sigma) {
  if (!surface || sigma <= 0) return;
  surface->flush();
  const int w = surface->get_width();
  const int h = surface->get_height();
  const int stride = surface->get_stride();
  if (w <= 0 || h <= 0) return;
  std::uint8_t* data = surface->get_data();
  std::vector<std::uint8_t> scratch(static_cast<size_t>(stride) * h);
  for (int box : boxesForGauss(sigma, 3)) {
    int radius = (box - 1) / 2;
    boxPass(data, scratch.data(), w, h, 4, stride, radius);
    boxPass(scratch.data(), data, h, w, stride, 4, radius);
  }
  surface->mark_dirty();
}

Cairo::RefPtr<Cairo::ImageSurface> blurredBackdropFromTarget(
    const Cairo::RefPtr<Cairo::Context>& cr, int width, int height, double sigma) {
  if (width <= 1 || height <= 1) return {};
  cairo_surface_t* target = cairo_get_group_target(cr->cobj());
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(target, &sx, &sy);
  double dx = 0, dy = 0;
  cairo_user_to_device(cr->cobj(), &dx, &dy);
  auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, static_cast<int>(width * sx),
                                           static_cast<int>(height * sy));
  cairo_surface_set_device_scale(image->cobj(), sx, sy);
  cairo_t* copy = cairo_create(image->cobj());
  cairo_set_source_surface(copy, target, -dx / sx, -dy / sy);
  cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
  cairo_paint(copy);
  cairo_destroy(copy);
  blurImageSurface(image, sigma * sx);
  return image;
}

}  // namespace mensalo
