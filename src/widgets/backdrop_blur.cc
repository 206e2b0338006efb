#include "src/widgets/backdrop_blur.h"

#include <cairomm/context.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/widgets/picture_cache.h"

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

// The rounded mean of every sum a box of `window` pixels can hold, so that no pass divides.
std::vector<std::uint8_t> roundedMeans(int window) {
  std::vector<std::uint8_t> means(static_cast<std::size_t>(255 * window + 1));
  for (int sum = 0; sum < static_cast<int>(means.size()); ++sum)
    means[sum] = static_cast<std::uint8_t>((sum + window / 2) / window);
  return means;
}

// One running-sum pass along each row, the four channels of a pixel together, edge pixels
// extended: each row is copied with `radius` copies of its edge pixels on either side first.
void rowPass(const std::uint8_t* src, std::uint8_t* dst, int width, int height, int stride,
             int radius, const std::vector<std::uint8_t>& means) {
  const int window = 2 * radius + 1;
  const int padded = width + window;
  std::vector<std::uint8_t> line(static_cast<std::size_t>(padded) * 4);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = src + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * stride;
    for (int j = 0; j < padded; ++j) {
      const std::uint8_t* pixel = in + std::clamp(j - radius, 0, width - 1) * 4;
      std::copy(pixel, pixel + 4, line.data() + j * 4);
    }
    int sum[4] = {0, 0, 0, 0};
    for (int j = 0; j < window * 4; ++j)
      sum[j % 4] += line[j];
    const std::uint8_t* leaving = line.data();
    const std::uint8_t* entering = line.data() + window * 4;
    for (int i = 0; i < width * 4; i += 4) {
      for (int c = 0; c < 4; ++c) {
        out[i + c] = means[sum[c]];
        sum[c] += entering[i + c] - leaving[i + c];
      }
    }
  }
}

// The same down each column, a whole row at a time (the rows lie apart in memory, the bytes of
// a row together), edge rows extended.
void columnPass(const std::uint8_t* src, std::uint8_t* dst, int width, int height, int stride,
                int radius, const std::vector<std::uint8_t>& means) {
  const int bytes = width * 4;
  auto row = [&](int y) {
    return src + static_cast<std::ptrdiff_t>(std::clamp(y, 0, height - 1)) * stride;
  };
  std::vector<int> sum(static_cast<std::size_t>(bytes), 0);
  for (int y = -radius; y <= radius; ++y) {
    const std::uint8_t* in = row(y);
    for (int i = 0; i < bytes; ++i)
      sum[i] += in[i];
  }
  for (int y = 0; y < height; ++y) {
    std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * stride;
    const std::uint8_t* entering = row(y + radius + 1);
    const std::uint8_t* leaving = row(y - radius);
    for (int i = 0; i < bytes; ++i) {
      out[i] = means[sum[i]];
      sum[i] += entering[i] - leaving[i];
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
    const int radius = std::max(0, (box - 1) / 2);
    const auto means = roundedMeans(2 * radius + 1);
    rowPass(data, scratch.data(), w, h, stride, radius, means);
    columnPass(scratch.data(), data, w, h, stride, radius, means);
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
  // Fetched from the display server in bands (see fillInBands).
  fillInBands(Cairo::RefPtr<Cairo::Context>(new Cairo::Context(copy, false)), width, height);
  cairo_destroy(copy);
  blurImageSurface(image, sigma * sx);
  return image;
}

}  // namespace mensalo
