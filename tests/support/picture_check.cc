/*
 * Loads a PNG with cairo and judges it by its size and by whether some pixel differs from the
 * first one. A wrong size is reported before a flat colour.
 */
#include "tests/support/picture_check.h"

#include <cairo.h>

#include <cstdint>
#include <cstring>

namespace mensalo::test {

::testing::AssertionResult isDrawnPicture(const std::string& path, int width, int height) {
  if (path.empty()) return ::testing::AssertionFailure() << "no picture was written";
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    // On failure cairo still returns a surface object, which has to be released like a good one.
    cairo_surface_destroy(surface);
    return ::testing::AssertionFailure() << path << " is no readable PNG";
  }
  // Cairo asks for a flush before the pixels are read directly.
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  bool varied = false;
  std::uint32_t first = 0;
  std::memcpy(&first, data, sizeof first);
  for (int y = 0; y < h && !varied; ++y) {
    // Rows are stride bytes apart, which may be more than the pixels need, so the offset cannot be
    // computed from the width.
    const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < w; ++x) {
      std::uint32_t pixel = 0;
      std::memcpy(&pixel, row + x * 4, sizeof pixel);
      if (pixel != first) {
        varied = true;
        break;
      }
    }
  }
  cairo_surface_destroy(surface);
  if (w != width || h != height) {
    return ::testing::AssertionFailure()
           << path << " is " << w << "x" << h << ", expected " << width << "x" << height;
  }
  if (!varied) return ::testing::AssertionFailure() << path << " is one flat colour";
  return ::testing::AssertionSuccess();
}

}  // namespace mensalo::test
